// The block and obstacle spawner: rows of numbered blocks as the snake climbs, single moving blocks,
// defence barriers and rocks on random timers, each placed ahead of the head as a child of this object.
#pragma once

#include "field/LevelDesign.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "toolkit/GameObjectPool.h"

#include <array>
#include <string>
#include <vector>

namespace tv {

class SnakeMovement;
class FoodManager;
class AutoDestroy;

class BlocksManager : public Behaviour {
public:
    // The life range of numbered blocks in one chapter.
    struct BoxLife {
        int32_t minBoxLife = 0;
        int32_t maxBoxLife = 0;
    };

    // One food piece planned below a row: where, and the most it may be worth.
    struct FoodPiece {
        Vector2 position;
        int life = 0;
    };

    static constexpr float fullHdAspect = 0.5625f;
    static constexpr int kChapters = 20;
    // A row's blocks are created this long before their food is placed, so they have their numbers.
    static constexpr float kFoodDelay = 0.1f;
    static constexpr float kFollowUpBarrierDelay = 0.5f;
    static constexpr float kBarrierClearance = 2.0f;
    static constexpr float kRockClearance = 10.0f;

    // The scene's BlocksManager, or null.
    static BlocksManager* Instance() { return SceneInstance<BlocksManager>::Get(); }

    BlocksManager();
    BlocksManager(const BlocksManager&) = default;
    ~BlocksManager() override = default;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Loads the chapter's block and obstacle parameters for the stage being set up, applies the
    // stage's difficulty factor and spawns the first row.
    void GameStag();
    // Measures the next row from where the snake's head stands, half a second from now.
    void SetPreviousSnakePosAfterGameover();
    void PreviousPosInvoke();
    void PreviousWallPosInvoke();
    // Removes the bars of every block under this spawner.
    void DeleteBar();

    // A row of numbered blocks; returns the blocks' numbered-block components in row order.
    std::vector<AutoDestroy*> SpawnBarrier01();
    // A single moving block; null when its place was taken already.
    GameObject* SpawnBlock();
    // A defence barrier; null when none was placed.
    GameObject* SpawnBarrier02();
    // A rock; null when none was placed.
    GameObject* SpawnBarrier03();
    // Plans the food below a row from its weakest block and hands it to the food spawner; returns
    // the pieces placed.
    std::vector<FoodPiece> SpawnFood(const std::vector<Ref<AutoDestroy>>& spawnList);

    // Screen terms: half view width W, the row and block column units, the tall-screen test and the
    // head height (0 without a head).
    float HalfWidth() const;
    bool TallScreen() const;
    int HeadHeight() const;
    bool HasBodyParts() const;
    int Chapter() const;

    Ref<SnakeMovement> SM;
    float distanceSnakeBarrier = 0.0f;
    Ref<GameObject> BlockPrefab01;
    Ref<GameObject> BlockPrefab02;
    Ref<GameObject> BlockPrefab03;
    Ref<GameObject> BlockPrefab04;
    // Where bars between blocks go once their row no longer holds them.
    Ref<GameObject> TrBarGroups;
    float minSpawnTime = 0.0f;
    float maxSpawnTime = 0.0f;
    float minSpawnBarrier = 0.0f;
    float maxSpawnBarrier = 0.0f;
    float minSpawnRock = 0.0f;
    float maxSpawnRock = 0.0f;
    float thisTime = 0.0f;
    float randomTime = 0.0f;
    float thisBarrierTime = 0.0f;
    float randomBarrierTime = 0.0f;
    float thisRockTime = 0.0f;
    float randomRockTime = 0.0f;
    float barrierCreatePercent = 0.0f;
    float moveObjMinSpeed = 0.0f;
    float moveObjMaxSpeed = 0.0f;
    bool defenceBarrier = false;
    bool spawnRock = false;
    bool barBarrier = false;
    int32_t minSpawnDist = 0;
    Vector2 previousSnakePos{};
    std::vector<Vector3> SimpleBoxPositions;
    std::array<std::string, kChapters> SpriteDefence{};
    // The block body per chapter; the creature face is the block's animation.
    std::array<std::string, kChapters> SpriteBlock{};
    std::array<BoxLife, kChapters> BoxLifes{};
    int32_t BarrierBoxAmount = 4;
    float BarrierInterval = 2.0f;
    float BarrierDeltaPos = 0.7f;
    int32_t BlockBoxAmount = 4;
    float BlockInterval = 1.7f;
    float BlockDeltaPos = 0.6f;
    float BlockDeltaSize = 0.4f;
    std::array<int32_t, 3> BarrierBoxPercent{};
    float BarPercent = 0.0f;
    GameObjectPool Barrier02Pool;
    GameObjectPool WallPool;
    GameObjectPool RockPool;
    Ref<FoodManager> FM;
    float currentAspect = 1.0f;
    float boxPercent = 0.0f;
    int32_t foodCount = 0;
    // The wall plan's inputs for the stage.
    int32_t minSpawnWallLength = 0;
    int32_t maxSpawnWallLength = 0;
    int32_t minSpawnWallCount = 0;
    int32_t maxSpawnWallCount = 0;
    float totalDistance = 0.0f;
    Vector2 wallPreviousPos[2]{};
    STAGE_UNIT stage{};

private:
    Coroutine CheckFood(std::vector<Ref<AutoDestroy>> spawnList);
    Coroutine FollowUpBarrier();
    Vector3 BlockPosition() const;
    bool PositionUsed(const Vector3& pos) const;
    GameObject* NewBlock(Vector3 pos);
};

} // namespace tv
