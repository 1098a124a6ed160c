// The block and obstacle spawner: its stage record, its pools and the run state the game flow resets.
#pragma once

#include "field/GameObjectPool.h"
#include "field/LevelDesign.h"
#include "platform/core/Behaviour.h"

#include <vector>

namespace tv {

class SnakeMovement;

class BlocksManager : public Behaviour {
public:
    static inline BlocksManager* Instance = nullptr;

    BlocksManager() = default;
    BlocksManager(const BlocksManager&) = default;
    ~BlocksManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Loads the chapter's block and obstacle parameters for the stage being set up.
    void GameStag();
    // Measures the next row from where the snake's head stands now.
    void SetPreviousSnakePosAfterGameover();

    Ref<SnakeMovement> SM;
    Ref<GameObject> Barrier02Prefab;
    Ref<GameObject> RockPrefab;
    Ref<GameObject> WallPrefab;
    GameObjectPool Barrier02Pool;
    GameObjectPool RockPool;
    GameObjectPool WallPool;
    std::vector<Vector2> SimpleBoxPositions;
    Vector2 previousSnakePos{};
    STAGE_UNIT stage{};
};

} // namespace tv
