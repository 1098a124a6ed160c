#include "field/FoodManager.h"

#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "server/GameData.h"

namespace tv {

FoodManager::~FoodManager() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void FoodManager::Awake() {
    Instance = this;
}

void FoodManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
    if (GameController::Instance) {
        GameController::Instance->GameStage.Unsubscribe(this);
    }
}

void FoodManager::Start() {
    firePool = GameObjectPool(FirePrefab.Get(), &transform());
    boosterPool = GameObjectPool(BoosterPrefab.Get(), &transform());
    if (GameController::Instance) {
        GameController::Instance->GameStage.Subscribe(this, [this] { GameStag(); });
    }
}

void FoodManager::GameStag() {
    if (!LevelDesign::Instance) {
        Log::Error("FoodManager: null LevelDesign!!");
        return;
    }
    const int perChapter = GameController::Instance ? GameController::Instance->level : 10;
    stage = LevelDesign::Instance->SpawnerStageUnit(GameData::Instance().USER_CURRENT_LEVEL, perChapter);
}

} // namespace tv
