// The block and obstacle spawner: rows of numbered blocks as the snake climbs, single moving blocks,
// defence barriers and rocks on random timers, and the side walls of the stage's wall plan, each placed
// ahead of the head as a child of this object.
#pragma once

#include "field/GameObjectPool.h"
#include "field/LevelDesign.h"
#include "platform/core/Behaviour.h"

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

    // The looks of side walls; chapters choose one by their place in the course.
    enum class WallType { Soil = 0, Tree = 1, Water = 2, Stone1 = 3, stone2 = 4, Desert = 5, Lava = 6 };

    // One wall look: the bottom end, a middle segment and the top end.
    struct WallUnit {
        WallType wallType = WallType::Soil;
        std::array<std::string, 3> sprite{};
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
    // Walls are built this far above the head, and a wall slot is this much shorter than its share
    // of the course; the first slot starts at least kFirstWallDistance up the course.
    static constexpr float kWallAhead = 15.0f;
    static constexpr float kWallSlotShare = 0.85f;
    static constexpr float kLastWallSlot = 0.7f;
    static constexpr float kFirstWallDistance = 10.0f;
    static constexpr float kWallSegmentScale = 1.482f;

    static inline BlocksManager* Instance = nullptr;

    BlocksManager();
    BlocksManager(const BlocksManager&) = default;
    ~BlocksManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Loads the chapter's block and obstacle parameters for the stage being set up, applies the
    // stage's difficulty factor and spawns the first row.
    void GameStag();
    // Measures the next row from where the snake's head stands, half a second from now.
    void SetPreviousSnakePosAfterGameover();
    void PreviousPosInvoke();
    void PreviousWallPosInvoke();
    // Lays the stage's wall plan: how many walls, where they start and on which side.
    void LayWallPlan();
    // Builds the walls whose planned distance the snake has climbed past.
    void WallStep();
    // A wall of random length on that side, just above the head; returns its segments bottom first.
    std::vector<GameObject*> SpawnLeftWall();
    std::vector<GameObject*> SpawnRightWall();
    // Styles one segment: i runs from -2 at the bottom, numberY is the top segment's i plus one.
    void SetWallType(int i, int numberY, GameObject* boxInstance);
    // The wall look of a stage index.
    static WallType WallTypeOf(int level);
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
    std::vector<WallUnit> SpriteWalls;
    Vector2 previousLeftWallPos{};
    Vector2 previousRightWallPos{};
    float minSpwanLeftWallDist = 0.0f;
    float minSpwanRightWallDist = 0.0f;
    float wallInterval = 1.0f;
    int32_t leftWallDistCount = 0;
    int32_t rightWallDistCount = 0;
    int32_t wallTotalCount = 0;
    std::vector<float> leftWallDistList;
    std::vector<float> rightWallDistList;
    std::vector<bool> leftWallBoolList;
    std::vector<bool> rightWallBoolList;
    STAGE_UNIT stage{};

private:
    Coroutine CheckFood(std::vector<Ref<AutoDestroy>> spawnList);
    Coroutine FollowUpBarrier();
    Vector3 BlockPosition() const;
    bool PositionUsed(const Vector3& pos) const;
    GameObject* NewBlock(Vector3 pos);
    // One side of the wall plan: its slots, marks, next index, end value and reference position.
    struct WallSide {
        std::vector<float>& dist;
        std::vector<bool>& marked;
        int32_t& index;
        float& minDist;
        Vector2& previous;
        bool left;
    };
    WallSide Side(bool left);
    void PlanSide(WallSide side, float slot);
    void MarkSlots(std::vector<bool>& marked, int count);
    void StepSide(WallSide side);
    std::vector<GameObject*> SpawnWall(WallSide side);
};

} // namespace tv
