// The food and item spawner: its stage record, its pools and the star count of a run.
#pragma once

#include "field/GameObjectPool.h"
#include "field/LevelDesign.h"
#include "platform/core/Behaviour.h"

namespace tv {

class FoodManager : public Behaviour {
public:
    static inline FoodManager* Instance = nullptr;

    FoodManager() = default;
    FoodManager(const FoodManager&) = default;
    ~FoodManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Loads the chapter's pick-up spawn parameters for the stage being set up.
    void GameStag();

    Ref<GameObject> FirePrefab;
    Ref<GameObject> BoosterPrefab;
    GameObjectPool firePool;
    GameObjectPool boosterPool;
    int starCount = 0;
    STAGE_UNIT stage{};
};

} // namespace tv
