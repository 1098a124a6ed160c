#include "field/BlocksManager.h"

#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

namespace tv {

BlocksManager::~BlocksManager() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void BlocksManager::Awake() {
    Instance = this;
}

void BlocksManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
    if (GameController::Instance) {
        GameController::Instance->GameStage.Unsubscribe(this);
    }
}

void BlocksManager::Start() {
    Barrier02Pool = GameObjectPool(Barrier02Prefab.Get(), &transform());
    RockPool = GameObjectPool(RockPrefab.Get(), &transform());
    WallPool = GameObjectPool(WallPrefab.Get(), &transform());
    if (GameController::Instance) {
        GameController::Instance->GameStage.Subscribe(this, [this] { GameStag(); });
    }
}

void BlocksManager::GameStag() {
    if (!LevelDesign::Instance) {
        Log::Error("BlocksManager: null LevelDesign!!");
        return;
    }
    const int perChapter = GameController::Instance ? GameController::Instance->level : 10;
    stage = LevelDesign::Instance->SpawnerStageUnit(GameData::Instance().USER_CURRENT_LEVEL, perChapter);
}

void BlocksManager::SetPreviousSnakePosAfterGameover() {
    SnakeMovement* snake = SM.Get();
    if (GameObject* head = snake ? snake->head() : nullptr) {
        previousSnakePos = head->transform().position().xy();
    } else {
        previousSnakePos = {};
    }
}

} // namespace tv
