/*
 * Checks how the background manager dresses its three tiles and two decorations for a chapter, and
 * how it keeps the tiles under a climbing camera. The fixture builds a small scene by hand with
 * sprite names and colours that differ from each other, so a wrong index shows up in the result.
 * Theme tests call SetBGImage and read the renderers, while scrolling tests set the run state,
 * move the camera and tick one frame. Tiles move only in the GAME state and with a snake that has
 * a body.
 */
#include "field/BGImageManager.h"

#include "flow/GameController.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "snake/SnakeMovement.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tv {
namespace {

constexpr Color kPlain = Color::Hex(0xFFFFFF);
constexpr Color kDecoTile[3] = {Color::Hex(0xFF0000), Color::Hex(0x00FF00), Color::Hex(0x0000FF)};
constexpr Color kDecoWall[3] = {Color::Hex(0x110000), Color::Hex(0x001100), Color::Hex(0x000011)};

// Three 10-unit tiles stacked from y = -5 under a manager, a "Wall" and a "Deco" decoration, a
// camera and a snake whose body can be filled or emptied.
class Backgrounds : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = std::make_unique<Scene>();
        GameObject* root = scene_->CreateGameObject("BGImageManager");
        // The root stays inactive until the lists, colours, camera and snake are set, so the
        // manager does not start on half-filled fields.
        root->SetActive(false);
        bg_ = root->AddComponent<BGImageManager>();
        for (int i = 0; i < 3; ++i) {
            GameObject* tile = scene_->CreateGameObject("BGImage" + std::to_string(i), &root->transform());
            // The tiles start at y = -5, 5 and 15, and the depth of 5 lets a test see that a leap
            // changes only the height.
            tile->transform().SetPosition({0.0f, -5.0f + 10.0f * static_cast<float>(i), 5.0f});
            tile->AddComponent<SpriteRenderer>();
            bg_->TrBGImage.emplace_back(tile);
        }
        for (const char* name : {"Wall", "Deco"}) {
            GameObject* deco = scene_->CreateGameObject(name, &root->transform());
            bg_->SpriteDecoRenderer.emplace_back(deco->AddComponent<SpriteRenderer>());
        }
        // Twenty pictures make 19 the last valid index, which is what chapter 25 has to fall back
        // to.
        for (int c = 0; c < 20; ++c) {
            bg_->SpriteBG.push_back("bg_" + std::to_string(c));
        }
        for (int d = 0; d < 6; ++d) {
            bg_->SpriteDecoBG.push_back("deco_" + std::to_string(d));
        }
        bg_->ColorOrigin = kPlain;
        for (int i = 0; i < 3; ++i) {
            bg_->ColorDecoBG[static_cast<size_t>(i)] = kDecoTile[i];
            bg_->ColorDecoWall[static_cast<size_t>(i)] = kDecoWall[i];
        }
        camera_ = scene_->CreateGameObject("Main Camera");
        bg_->cameraTr = camera_;
        GameObject* snakeObject = scene_->CreateGameObject("Snake");
        snake_ = snakeObject->AddComponent<SnakeMovement>();
        snake_->SetEnabled(false); // only its body list is read here
        part_ = scene_->CreateGameObject("Part");
        // One part is enough to count as a body; with an empty list the tiles would not move.
        snake_->BodyParts.push_back(part_);
        bg_->SM = snake_;
        root->SetActive(true);
        scene_->Tick(1.0f / 60.0f);
    }

    void TearDown() override {
        // The list is emptied first so that it refers to no part while the scene destroys its
        // objects.
        snake_->BodyParts.clear();
        scene_.reset();
    }

    RunState& run() { return scene_->GetSystem<RunState>(); }

    SpriteRenderer* Tile(int i) const {
        return bg_->TrBGImage[static_cast<size_t>(i)]->GetComponent<SpriteRenderer>();
    }
    float TileY(int i) const { return bg_->TrBGImage[static_cast<size_t>(i)]->transform().position().y; }
    SpriteRenderer* Deco(int i) const { return bg_->SpriteDecoRenderer[static_cast<size_t>(i)].Get(); }

    // Moves the camera to y and runs one frame.
    void CameraAt(float y) {
        camera_->transform().SetPosition({0.0f, y, -10.0f});
        scene_->Tick(1.0f / 60.0f);
    }

    std::unique_ptr<Scene> scene_;
    BGImageManager* bg_ = nullptr;
    GameObject* camera_ = nullptr;
    SnakeMovement* snake_ = nullptr;
    GameObject* part_ = nullptr;
};

TEST_F(Backgrounds, ChapterPastTheLastShowsTheLastPicture) {
    bg_->SetBGImage(25);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Tile(i)->sprite, "bg_19");
        EXPECT_TRUE(Tile(i)->enabled());
    }
}

TEST_F(Backgrounds, DecoratedThemesDressTilesWallsAndDecoration) {
    struct Case {
        int chapter;
        const char* tile;
        // Indexes both kDecoTile and kDecoWall, so one number fixes the tile and wall colours of a
        // theme.
        int tint;
        const char* deco; // nullptr: the "Deco" renderer stays hidden
    };
    // The sprites come in two sets of tile, wall and decoration: deco_0 to deco_2 for chapter 10
    // and deco_3 to deco_5 for chapter 14. Chapter 18 uses the second set again with its own tint
    // and without the decoration.
    const Case cases[] = {
        {10, "deco_0", 0, "deco_2"}, {14, "deco_3", 1, "deco_5"}, {18, "deco_3", 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        bg_->SetBGImage(c.chapter);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Tile(i)->sprite, c.tile);
            EXPECT_EQ(Tile(i)->color, kDecoTile[c.tint]);
        }
        EXPECT_TRUE(Deco(0)->enabled());
        EXPECT_EQ(Deco(0)->sprite, c.tint == 0 ? "deco_1" : "deco_4");
        EXPECT_EQ(Deco(0)->color, kDecoWall[c.tint]);
        EXPECT_EQ(Deco(1)->enabled(), c.deco != nullptr);
        if (c.deco) {
            EXPECT_EQ(Deco(1)->sprite, c.deco);
        }
    }
}

TEST_F(Backgrounds, PlainThemeAfterADecoratedOneHidesTheDecoration) {
    // The decorated theme goes first so that there is a tint to reset and two visible renderers to
    // hide.
    bg_->SetBGImage(10);
    bg_->SetBGImage(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Tile(i)->sprite, "bg_3");
        EXPECT_EQ(Tile(i)->color, kPlain);
    }
    EXPECT_FALSE(Deco(0)->enabled());
    EXPECT_FALSE(Deco(1)->enabled());
}

TEST_F(Backgrounds, LowestTileLeapsOnTopInTurn) {
    run().gameState = GameState::GAME;
    // Within 15 units nothing moves.
    CameraAt(9.0f);
    EXPECT_EQ(TileY(0), -5.0f);
    EXPECT_EQ(bg_->MoveBgImageNo, 0);

    // The camera climbs; each tile left 15 units behind moves up by 30, in the order 0, 1, 2, 0.
    const float expected[][3] = {{25, 5, 15}, {25, 35, 15}, {25, 35, 45}, {55, 35, 45}};
    // Each height is 15 above the tile whose turn it is: 10 over -5, 20 over 5, 30 over 15, then
    // 40 over 25, where tile 0 landed after its first leap.
    const float cameraYs[] = {10.0f, 20.0f, 30.0f, 40.0f};
    for (int step = 0; step < 4; ++step) {
        CameraAt(cameraYs[step]);
        SCOPED_TRACE(step);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(TileY(i), expected[step][i]) << "tile " << i;
        }
        // The index names the next tile to leap and wraps to 0 after the third step.
        EXPECT_EQ(bg_->MoveBgImageNo, (step + 1) % 3);
    }
    // The tiles keep their depth.
    EXPECT_EQ(bg_->TrBGImage[0]->transform().position().z, 5.0f);
}

TEST_F(Backgrounds, TilesStayOutsidePlayOrWithoutASnakeBody) {
    for (GameState state :
         {GameState::MENU, GameState::GAMEREADY, GameState::GAMECLEAR, GameState::GAMEOVER}) {
        run().gameState = state;
        // At 30 the camera is 35 units above tile 0, far past the 15 that would trigger a leap in
        // play, so only the state holds the tile back.
        CameraAt(30.0f);
        EXPECT_EQ(TileY(0), -5.0f) << ToString(state);
    }
    run().gameState = GameState::GAME;
    snake_->BodyParts.clear();
    CameraAt(30.0f);
    EXPECT_EQ(TileY(0), -5.0f);
}

TEST_F(Backgrounds, InitialPositionsComeBack) {
    run().gameState = GameState::GAME;
    // Two leaps, of tile 0 and tile 1, leave the index at 2, so both the positions and the index
    // have something to restore.
    CameraAt(10.0f);
    CameraAt(20.0f);
    ASSERT_EQ(bg_->MoveBgImageNo, 2);
    bg_->SetInitBGImagePos();
    // The index must go back with the positions. Left at 2, it would name the topmost tile instead
    // of the lowest as the next to leap.
    EXPECT_EQ(bg_->MoveBgImageNo, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TileY(i), -5.0f + 10.0f * static_cast<float>(i));
    }
}

} // namespace
} // namespace tv
