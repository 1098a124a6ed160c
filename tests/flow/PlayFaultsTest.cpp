// Faults a player met in the first minutes: the back key, the lobby's stage, the snake's length and its
// list, pooled objects coming back as they left, the booster and star spacing, the decorated themes.
#include "SceneFixture.h"
#include "field/BGImageManager.h"
#include "field/FoodManager.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <string>
#include <vector>

namespace tv {
namespace {

using testing::SceneFixture;

class PlayFaults : public SceneFixture {
protected:
    void SetUp() override { Build(); }
    void TearDown() override {
        Services::app().ClearRequest();
        SceneFixture::TearDown();
    }
    GameObject* ExitMenu() { return gc().TrExitMenu.Get(); }
    void PressBack() {
        runner->Back();
        runner->RunFrames(1);
    }
    static bool ChildActive(GameObject* part, const char* name) {
        Transform* child = part->transform().Find(name);
        return child && child->gameObject()->activeSelf();
    }
};

// Item 1: the back key in the lobby asks before quitting, with a text, a confirm and a cancel.
TEST_F(PlayFaults, TheBackKeyInTheLobbyAsksBeforeQuittingAndClosesAgain) {
    runner->RunFrames(2);
    PressBack();
    ASSERT_TRUE(ExitMenu()->activeInHierarchy());
    EXPECT_TRUE(ExitMenu()->transform().IsChildOf(&gc().MENU_CG->transform()))
        << "it lives on the lobby layer";
    Transform* text = ExitMenu()->transform().Find("ExitPanel/ExitText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->gameObject()->GetComponent<Text>()->text, "Quit the game?");
    EXPECT_TRUE(runner->IsButtonInteractive("ExitConfirmButton"));
    EXPECT_TRUE(runner->IsButtonInteractive("ExitCancelButton"));
    EXPECT_FALSE(runner->IsButtonInteractive("PlayButton")) << "the lobby waits while it asks";

    PressBack();
    EXPECT_FALSE(ExitMenu()->activeSelf()) << "back again closes it";
    EXPECT_TRUE(runner->IsButtonInteractive("PlayButton"));

    PressBack();
    ASSERT_TRUE(runner->PressButton("ExitCancelButton"));
    EXPECT_FALSE(ExitMenu()->activeSelf());
    EXPECT_EQ(Services::app().request(), AppRequest::None);

    PressBack();
    ASSERT_TRUE(runner->PressButton("ExitConfirmButton"));
    EXPECT_EQ(Services::app().request(), AppRequest::Quit);
}

// Item 1: opened in the lobby and left open, it neither shows nor takes presses once play starts.
TEST_F(PlayFaults, TheQuitConfirmationNeverStandsOverPlay) {
    runner->RunFrames(2);
    PressBack();
    ASSERT_TRUE(ExitMenu()->activeSelf());
    gc().BtnToPlay();
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAME; }, 4.0));
    EXPECT_FALSE(ExitMenu()->activeInHierarchy());
    PressBack();
    EXPECT_FALSE(ExitMenu()->activeInHierarchy()) << "the back key opens nothing in play";
    UISystem& ui = scene->GetSystem<UISystem>();
    for (const Vector2 at : {Vector2{540.0f, 960.0f}, Vector2{300.0f, 900.0f}, Vector2{780.0f, 1100.0f}}) {
        EXPECT_EQ(ui.Raycast(at), nullptr) << "a press at " << at.x << "," << at.y << " steers";
    }
}

// Item 2: the lobby takes the stage to play from the stored choice and the account's level.
TEST_F(PlayFaults, TheLobbyContinuesWhereTheAccountStands) {
    struct Case {
        int userLevel;
        int stored; // -1: nothing stored
        int current;
    };
    for (const Case c :
         {Case{1, -1, 1}, Case{3, 7, 3}, Case{42, -1, 42}, Case{120, 150, 120}, Case{120, 105, 105}}) {
        GameData& data = GameData::Instance();
        Preferences::DeleteAll();
        if (c.stored >= 0) {
            Preferences::SetInt(GameData::CURRENT_LEVEL, c.stored);
        }
        data.USER_LEVEL = c.userLevel;
        data.USER_CURRENT_LEVEL = 0;
        gc().USER_DATA_UPDATE();
        EXPECT_EQ(data.USER_CURRENT_LEVEL, c.current) << c.userLevel << " " << c.stored;
        EXPECT_EQ(gc().LevelText->text, "Lv. " + std::to_string(c.current + 1));
        EXPECT_LE(Preferences::GetInt(GameData::CURRENT_LEVEL, 0), c.userLevel);
    }
}

// Item 3: the configuration reply builds a snake and the player-info reply resets it a frame later.
TEST_F(PlayFaults, AResetDropsThePartsStillQueued) {
    const int amount = snake().initialAmount;
    ASSERT_GT(amount, 0);
    snake().SpawnBodyParts();
    runner->RunFrames(1);
    snake().ResetBodyParts();
    runner->RunFor(0.5);
    EXPECT_EQ(snake().BodyParts.size(), static_cast<size_t>(amount));
}

// Item 4: the lobby return empties the list with the pool, and a run started without a player-info
// reply still has a snake that meets the course.
TEST_F(PlayFaults, TheLobbyReturnKeepsTheListAndThePoolInStep) {
    PlayToGame();
    runner->RunFor(0.3);
    ASSERT_FALSE(snake().BodyParts.empty());
    gc().SetMenu();
    runner->RunFrames(2);
    for (GameObject* part : snake().BodyParts) {
        EXPECT_TRUE(part->activeSelf()) << "a listed part is parked";
    }
    // No player-info reply comes in this scene; play again.
    ASSERT_TRUE(runner->RunUntil([this] { return runner->IsButtonInteractive("PlayButton"); }, 1.0));
    ASSERT_TRUE(runner->PressButton("PlayButton"));
    ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAME; }, 4.0));
    ASSERT_FALSE(snake().BodyParts.empty());
    for (GameObject* part : snake().BodyParts) {
        EXPECT_TRUE(part->activeInHierarchy());
    }
    EXPECT_TRUE(Part(0)->GetComponent<CircleCollider2D>()->enabled()) << "the head meets blocks";
}

// Item 8: a barrier god mode opened comes back solid from the pool; the goal is armed at each stage.
TEST_F(PlayFaults, WhatGodModeSwitchedOffComesBackOn) {
    runner->RunFrames(2);
    GameObjectPool& pool = blocks().Barrier02Pool;
    GameObject* barrier = pool.NextGameObject({0.0f, -500.0f});
    std::vector<BoxCollider2D*> boxes;
    barrier->GetComponents(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    boxes[0]->SetEnabled(false);
    pool.InActiveGameObject(barrier);
    ASSERT_EQ(pool.NextGameObject({0.0f, -500.0f}), barrier);
    EXPECT_TRUE(boxes[0]->enabled());
    EXPECT_FALSE(boxes[0]->isTrigger());
    EXPECT_TRUE(boxes[1]->isTrigger());

    gc().SetGame();
    auto* goal = game.finishLine->transform().Find("GoalLine")->gameObject()->GetComponent<BoxCollider2D>();
    goal->SetEnabled(false);
    gc().SetGame();
    EXPECT_TRUE(goal->enabled());
}

// Item 9: a part that was the head comes back from the pool without the head's glow.
TEST_F(PlayFaults, OnlyTheHeadWearsTheGlow) {
    runner->RunFor(0.5);
    ASSERT_GE(snake().BodyParts.size(), 2u);
    GameObject* oldHead = Part(0);
    ASSERT_TRUE(ChildActive(oldHead, "HeadEffect"));
    snake().snakePool.InActiveGameObject(oldHead);
    snake().BodyParts.erase(snake().BodyParts.begin());
    snake().AddBodyPart();
    ASSERT_EQ(snake().BodyParts.back(), oldHead);
    EXPECT_TRUE(ChildActive(Part(0), "HeadEffect"));
    for (size_t i = 1; i < snake().BodyParts.size(); ++i) {
        EXPECT_FALSE(ChildActive(Part(i), "HeadEffect")) << i;
    }
}

// Item 10: boosters keep their distance ahead of the head however high it is, as rows do.
TEST_F(PlayFaults, ABoosterSpawnsTheSameDistanceAheadAtAnyHeight) {
    runner->RunFor(0.5);
    std::vector<float> ahead;
    for (float height : {0.0f, 120.0f}) {
        Part(0)->transform().SetPosition({0.0f, height, 0.0f});
        food().SpawnBooster();
        GameObject* booster = food().boosterPool.GetPoolList().back().Get();
        ahead.push_back(booster->transform().position().y - height);
        food().boosterPool.AllObjectToInActive();
    }
    EXPECT_GT(ahead[0], 0.0f);
    EXPECT_NEAR(ahead[1], ahead[0], 1.0f);
}

// Item 11: the star interval grows once for each star placed.
TEST_F(PlayFaults, TheStarIntervalGrowsPerStarPlaced) {
    runner->RunFrames(2);
    food().starAppearanceFrequency = 100;
    food().starTimeBetweenFoodSpawn = 1.0f;
    food().starItemIncreaseTime = 0.5f;
    food().starLimitedTime = 100.0f;
    food().SpawnStar();
    EXPECT_FLOAT_EQ(food().starTimeBetweenFoodSpawn, 1.0f + 5 * 0.5f);
}

// Item 13: the decorated themes show their walls and ornament in their own tints, and the per-stage
// set-up says which stage table it plays.
TEST_F(PlayFaults, TheDecoratedThemesLookTheirOwn) {
    runner->RunFrames(2);
    BGImageManager& bg = *gc().BGIM.Get();
    struct Look {
        Color tile;
        Color wall;
        int walls = 0;
        int decos = 0;
    };
    auto look = [&bg](int theme) {
        bg.SetBGImage(theme);
        Look out;
        out.tile = bg.TrBGImage[0]->GetComponent<SpriteRenderer>()->color;
        for (const auto& ref : bg.SpriteDecoRenderer) {
            const SpriteRenderer* r = ref.Get();
            if (!r || !r->enabled()) {
                continue;
            }
            if (r->gameObject()->name() == "Wall") {
                out.wall = r->color;
                ++out.walls;
            } else {
                ++out.decos;
            }
        }
        return out;
    };
    const Look plain = look(3);
    const Look t10 = look(10);
    const Look t14 = look(14);
    const Look t18 = look(18);
    EXPECT_EQ(plain.walls + plain.decos, 0);
    for (const Look& l : {t10, t14, t18}) {
        EXPECT_GT(l.walls, 0);
    }
    EXPECT_GT(t10.decos, 0);
    EXPECT_GT(t14.decos, 0);
    EXPECT_EQ(t18.decos, 0);
    EXPECT_NE(t14.tile, t18.tile);
    EXPECT_NE(t14.wall, t18.wall);
    EXPECT_NE(t10.tile, plain.tile);

    std::vector<std::string> lines;
    Log::Sink before = Log::SetSink([&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
    blocks().GameStag();
    game.levelDesign->isDebug = true;
    blocks().GameStag();
    game.levelDesign->isDebug = false;
    Log::SetSink(before);
    auto logged = [&lines](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    EXPECT_EQ(logged("New Chaper!"), 1);
    EXPECT_EQ(logged("Original Chaper!"), 1);
}

} // namespace
} // namespace tv
