// A fresh game scene, built as the executable builds it, on a headless runner.
#pragma once

#include "app/GameScene.h"
#include "app/OfflineLink.h"
#include "field/AutoDestroy.h"
#include "field/BlocksManager.h"
#include "field/FoodManager.h"
#include "field/LevelDesign.h"
#include "flow/GameController.h"
#include "flow/SceneLinkTargets.h"
#include "lobby/UIManager.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tv::testing {

class SceneFixture : public ::testing::Test {
protected:
    // Builds the scene with this account; call from each test (or SetUp) before running frames.
    void Build(const OfflineAccount& account = {}, int screenWidth = 1080, int screenHeight = 1920) {
        GameData::ResetForTests();
        Preferences::DeleteAll();
        Screen::SetResolution(screenWidth, screenHeight);
        scene = std::make_unique<Scene>();
        game = BuildGameScene(*scene, {LoadStageTableAsset(TURREVANE_ASSETS_DIR)});
        StartOffline(game, account, [this](const std::string& name, int value) {
            requests.push_back(name + ":" + std::to_string(value));
        });
        runner = std::make_unique<HeadlessRunner>(*scene, 1.0f / 60.0f);
    }

    void TearDown() override {
        runner.reset();
        scene.reset();
        GameData::ResetForTests();
        Screen::SetResolution(1080, 1920);
    }

    GameController& gc() { return *game.controller; }
    RunState& run() { return game.controller->run; }
    SnakeMovement& snake() { return *game.snake; }
    GameObject* Part(size_t i) { return snake().BodyParts.at(i); }
    float PartY(size_t i) { return Part(i)->transform().position().y; }

    // Presses play as the player would and runs until the run is being played.
    void PlayToGame() {
        runner->RunFrames(2);
        ASSERT_TRUE(runner->PressButton("PlayButton"));
        ASSERT_TRUE(runner->RunUntil([this] { return run().gameState == GameState::GAME; }, 4.0));
    }

    BlocksManager& blocks() { return *gc().BM.Get(); }
    FoodManager& food() { return *gc().FM.Get(); }

    // Holds the block spawner (and the food spawner when asked) and empties the course.
    void HoldSpawnersAndEmptyCourse(bool holdFood) {
        blocks().SetEnabled(false);
        if (holdFood) {
            food().SetEnabled(false);
        }
        EmptyCourse();
    }

    // Blocks go; barriers, rocks and walls are parked far away where no spacing rule sees them.
    void EmptyCourse() {
        Transform& t = blocks().transform();
        for (int i = 0; i < t.childCount(); ++i) {
            GameObject* o = t.GetChild(i)->gameObject();
            if (o->CompareTag("Box") || o->CompareTag("SimpleBox")) {
                scene->Destroy(o);
            } else if (o->activeSelf()) {
                o->transform().SetPosition({0.0f, -1000.0f, 0.0f});
                blocks().Barrier02Pool.InActiveGameObject(o);
                blocks().RockPool.InActiveGameObject(o);
                blocks().WallPool.InActiveGameObject(o);
            }
        }
    }

    // Plays into the run with the block spawner held (and the food spawner too, its pick-ups parked,
    // when asked) and the course emptied, recording every lost head and when it went.
    void PlayQuietly(int parts, bool holdFood) {
        OfflineAccount account;
        account.basicSkinTail = parts;
        Build(account);
        PlayToGame();
        HoldSpawnersAndEmptyCourse(holdFood);
        if (holdFood) {
            ParkPickUps();
        }
        run().onHeadLost = [this](const RunState::HeadLoss& hit) {
            hits.push_back(hit);
            hitTimes.push_back(scene->clock().time);
        };
        runner->RunFrames(1);
    }

    // Parks every food, star and item pick-up.
    void ParkPickUps() {
        for (GameObjectPool* pool : {&food().foodPool, &food().starPool, &food().godModePool,
                                     &food().firePool, &food().boosterPool}) {
            pool->AllObjectToInActive();
        }
    }

    // A numbered block of the given number dy above the head.
    AutoDestroy* BlockAhead(int life, float dy, const char* tag = "Box") {
        const Vector3 h = Part(0)->transform().position();
        GameObject* block = scene->Instantiate(*blocks().BlockPrefab01.Get(), {h.x, h.y + dy, 0.0f},
                                               Quaternion::Identity(), &blocks().transform());
        block->transform().SetLocalScale(blocks().BlockPrefab01->transform().localScale() * 0.4f);
        block->SetTag(tag);
        auto* numbered = block->GetComponent<AutoDestroy>();
        numbered->HpKind = 0;
        numbered->life = life;
        return numbered;
    }

    std::unique_ptr<Scene> scene;
    GameScene game;
    std::unique_ptr<HeadlessRunner> runner;
    std::vector<std::string> requests;
    std::vector<RunState::HeadLoss> hits;
    std::vector<double> hitTimes;
};

} // namespace tv::testing
