// A fresh game scene, built as the executable builds it, on a headless runner.
#pragma once

#include "app/GameScene.h"
#include "app/OfflineLink.h"
#include "field/LevelDesign.h"
#include "flow/GameController.h"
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
        UIManager::useItemRequest = {};
        GameData::ResetForTests();
        Screen::SetResolution(1080, 1920);
    }

    GameController& gc() { return *game.controller; }
    SnakeMovement& snake() { return *game.snake; }
    GameObject* Part(size_t i) { return snake().BodyParts.at(i); }
    float PartY(size_t i) { return Part(i)->transform().position().y; }

    // Presses play as the player would and runs until the run is being played.
    void PlayToGame() {
        runner->RunFrames(2);
        ASSERT_TRUE(runner->PressButton("PlayButton"));
        ASSERT_TRUE(runner->RunUntil([] { return GameController::gameState == GameState::GAME; }, 4.0));
    }

    std::unique_ptr<Scene> scene;
    GameScene game;
    std::unique_ptr<HeadlessRunner> runner;
    std::vector<std::string> requests;
};

} // namespace tv::testing
