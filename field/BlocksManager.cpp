/*
 * Spawns the obstacles ahead of the snake: rows of numbered blocks, single moving blocks, barriers
 * and rocks, plus food below full rows. GameStag loads the stage's settings when the game stage
 * event fires, scales them by progress and lays the first row; Update then spawns rows by distance
 * travelled and the rest by timers. Single blocks, barriers and rocks share BlockPosition for a
 * place and SimpleBoxPositions to refuse a repeated one. After a game over, the reference
 * positions for rows and walls are moved to the head in two delayed steps.
 */
#include "field/BlocksManager.h"

#include "field/AutoDestroy.h"
#include "field/FoodManager.h"
#include "field/Obstacles.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/random/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// A random integer in [a, b], both ends included.
int RangeInclusive(int a, int b) {
    // The integer Random::Range leaves out its upper end, hence the + 1.
    return Random::Range(a, b + 1);
}

// Hands one food piece to the food spawner once it can place pieces at a position with a worth cap.
template <class Food>
void PlaceFood(Food* food, Vector2 at, int life) {
    // Decided at compile time: when Food has no matching SpecifiedSpawnFood, the call is discarded
    // and the piece is only logged.
    if constexpr (requires(Food & f) { f.SpecifiedSpawnFood(at, life); }) {
        if (food) {
            food->SpecifiedSpawnFood(at, life);
        }
    } else {
        (void)food;
        Log::Info("BlocksManager: food below a row at (" + std::to_string(at.x) + ", " +
                  std::to_string(at.y) + ") up to " + std::to_string(life) + " waits for the food spawner");
    }
}

} // namespace

BlocksManager::BlocksManager() {
    // Invoke finds its target by name, so these strings must match the ones passed to Invoke
    // below.
    RegisterInvokable("PreviousPosInvoke", &BlocksManager::PreviousPosInvoke);
    RegisterInvokable("PreviousWallPosInvoke", &BlocksManager::PreviousWallPosInvoke);
}

BlocksManager::~BlocksManager() {
    // Cleared only while it still points here, so destroying an old manager does not wipe out a
    // newer one.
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
        // The subscribed lambda holds a raw this, so it must be gone before the manager is.
        GameController::Instance->GameStage.Unsubscribe(this);
    }
}

void BlocksManager::Start() {
    const Camera* camera = Camera::main();
    // A ratio to the full HD aspect, not the aspect itself; without a camera it is 1, which leaves
    // the distances below unchanged.
    currentAspect = (camera ? camera->aspect() : fullHdAspect) / fullHdAspect;
    if (GameController::Instance) {
        GameController::Instance->GameStage.Subscribe(this, [this] { GameStag(); });
    } else {
        Log::Error("BlocksManager: null GameController!!");
    }
    // Narrower screens spawn further ahead: a currentAspect of 0.8 adds 0.4. This adds to the
    // field, so a second run would add it again.
    distanceSnakeBarrier += (1.0f - currentAspect) * 2.0f;
    Barrier02Pool = GameObjectPool(BlockPrefab02.Get(), &transform());
    WallPool = GameObjectPool(BlockPrefab04.Get(), &transform());
    RockPool = GameObjectPool(BlockPrefab03.Get(), &transform());
    if (GameController::Instance) {
        FM = GameController::Instance->FM.Get();
    }
}

// The clamp to 0 to 19 matters because callers use the result directly as an index into
// SpriteBlock and SpriteDefence.
int BlocksManager::Chapter() const {
    const int perChapter = GameController::Instance ? GameController::Instance->level : 10;
    return std::clamp(LevelDesign::ChapterOf(GameData::Instance().USER_CURRENT_LEVEL, perChapter), 0, 19);
}

// Order matters here: the raw stage values are copied, then scaled, then zero row chances are
// replaced, and only then is the first row spawned from them.
void BlocksManager::GameStag() {
    Log::Info("BlockManager!");
    if (!LevelDesign::Instance) {
        Log::Error("BlocksManager: null LevelDesign!!");
        return;
    }
    const int perChapter = GameController::Instance ? GameController::Instance->level : 10;
    const int currentLevel = GameData::Instance().USER_CURRENT_LEVEL;
    stage = LevelDesign::Instance->SpawnerStageUnit(currentLevel, perChapter);
    Log::Info(LevelDesign::Instance->isDebug ? "Original Chaper!" : "New Chaper!");

    minSpawnTime = stage.BlockMinSpawnTime;
    maxSpawnTime = stage.BlockMaxSpawnTime;
    minSpawnDist = stage.BlockMinSpawnDist;
    minSpawnBarrier = stage.BarrierMinSpawnTime;
    maxSpawnBarrier = stage.BarrierMaxSpawnTime;
    minSpawnRock = stage.RockMinSpawnTime;
    maxSpawnRock = stage.RockMaxSpawnTime;
    defenceBarrier = stage.DefenceBarrier;
    barBarrier = stage.BarBarrier;
    spawnRock = stage.SpawnRock;
    boxPercent = static_cast<float>(stage.BoxPercent);
    barrierCreatePercent = stage.barrierCreatePercent;
    moveObjMinSpeed = stage.moveObjMinSpeed;
    moveObjMaxSpeed = stage.moveObjMaxSpeed;
    minSpawnWallLength = stage.minSpawnWallLength;
    maxSpawnWallLength = stage.maxSpawnWallLength;
    minSpawnWallCount = stage.minSpawnWallCount;
    maxSpawnWallCount = stage.maxSpawnWallCount;
    totalDistance = stage.Distance;
    BarrierBoxPercent = {stage.BarrierBox4Percent, stage.BarrierBox3Percent, stage.BarrierBox2Percent};
    BarPercent = static_cast<float>(stage.BarPercent);
    foodCount = 0;

    const int chapter = Chapter();
    // Progress s shortens the spawn times and distance. For chapter 3 and level 34, s is 34 % 30 =
    // 4; with a StageIncreaseNum of 20, f is 1 - 0.02 * 4 = 0.92. The floor of 0.2 stops f from
    // reaching zero or turning negative on large values.
    const int s = chapter >= 1 ? currentLevel % (chapter * 10) : currentLevel % 10;
    const float f = std::max(1.0f - stage.StageIncreaseNum * 0.001f * static_cast<float>(s), 0.2f);
    for (float* v : {&minSpawnTime, &maxSpawnTime, &minSpawnBarrier, &maxSpawnBarrier, &minSpawnRock,
                     &maxSpawnRock, &boxPercent}) {
        *v *= f;
    }
    // The distance is a whole number, so the scaled value is cut down: 7 * 0.92 = 6.44 becomes 6.
    minSpawnDist = static_cast<int32_t>(static_cast<float>(minSpawnDist) * f);

    const std::pair<float, const char*> checks[] = {{minSpawnTime, "minSpawnTime == 0"},
                                                    {maxSpawnTime, "maxSpawnTime == 0"},
                                                    {minSpawnBarrier, "minSpawnBarrier == 0"},
                                                    {maxSpawnBarrier, "maxSpawnBarrier == 0"},
                                                    {minSpawnRock, "minSpawnRock== 0"},
                                                    {maxSpawnRock, "maxSpawnRock== 0"},
                                                    {boxPercent, "boxPercent == 0"}};
    for (const auto& [value, text] : checks) {
        if (value == 0.0f) {
            Log::Error(text);
        }
    }
    constexpr int32_t defaults[3] = {30, 20, 10};
    // Unlike the values above, a zero row chance is replaced, so a stage cannot use 0 to rule out
    // a row size.
    for (size_t i = 0; i < BarrierBoxPercent.size(); ++i) {
        if (BarrierBoxPercent[i] == 0) {
            Log::Error("BarrierBoxPercent[" + std::to_string(i) + "] == 0");
            BarrierBoxPercent[i] = defaults[i];
        }
    }

    thisTime = 0.0f;
    thisBarrierTime = 0.0f;
    SpawnBarrier01();
    randomTime = Random::Range(minSpawnTime, maxSpawnTime);
    LayWallPlan();
}

void BlocksManager::Update() {
    const GameController* gc = GameController::Instance;
    if (GameController::gameState != GameState::GAME || !gc || !gc->IsRemove) {
        return;
    }
    const float dt = Time::deltaTime();
    if (thisTime < randomTime) {
        thisTime += dt;
    } else {
        SpawnBlock();
        thisTime = 0.0f;
        randomTime = Random::Range(minSpawnTime, maxSpawnTime);
    }
    if (SnakeMovement* snake = SM.Get(); snake && snake->head()) {
        // Rows are spaced by the head's climb since the last one, not by time. With a minSpawnDist
        // of 6 and a row spawned at head height 10, the next comes once the head is above 16.
        if (snake->head()->transform().position().y - previousSnakePos.y > static_cast<float>(minSpawnDist)) {
            SpawnBarrier01();
        }
    }
    if (thisBarrierTime < randomBarrierTime) {
        thisBarrierTime += dt;
    } else {
        // The timer restarts even when the stage has no barriers or the spawn is refused, so a
        // refused barrier waits for the next interval.
        if (defenceBarrier) {
            SpawnBarrier02();
        }
        thisBarrierTime = 0.0f;
        randomBarrierTime = Random::Range(minSpawnBarrier, maxSpawnBarrier);
    }
    if (thisRockTime < randomRockTime) {
        thisRockTime += dt;
    } else {
        SpawnBarrier03();
        thisRockTime = 0.0f;
        randomRockTime = Random::Range(minSpawnRock, maxSpawnRock);
    }
    if (HasBodyParts()) {
        WallStep();
    }
}

// ---- screen terms ----

float BlocksManager::HalfWidth() const {
    return SnakeMovement::ViewHalfWidth();
}

bool BlocksManager::TallScreen() const {
    const int w = Screen::width();
    // Integer division makes this true when the height is at least the width but less than twice
    // it: 1080 x 1920 gives 1 and passes, 1080 x 2400 gives 2 and does not. The width test
    // prevents a division by zero.
    return w > 0 && Screen::height() / w == 1;
}

bool BlocksManager::HasBodyParts() const {
    const SnakeMovement* snake = SM.Get();
    return snake && !snake->BodyParts.empty();
}

int BlocksManager::HeadHeight() const {
    const SnakeMovement* snake = SM.Get();
    const GameObject* head = snake ? snake->head() : nullptr;
    // The cast drops the fraction, so a head at 12.9 counts as 12. Spawn heights therefore move in
    // whole steps, which lets PositionUsed recognise a repeated place.
    return head ? static_cast<int>(head->transform().position().y) : 0;
}

// ---- rows ----

GameObject* BlocksManager::NewBlock(Vector3 pos) {
    GameObject* prefab = BlockPrefab01.Get();
    if (!prefab) {
        Log::Error("BlocksManager: null BlockPrefab01!!");
        return nullptr;
    }
    GameObject* block = gameObject()->scene().Instantiate(*prefab, pos, Quaternion::Identity(), &transform());
    block->transform().SetLocalScale(prefab->transform().localScale() * BlockDeltaSize);
    if (auto* renderer = block->GetComponent<SpriteRenderer>()) {
        const std::string& body = SpriteBlock[static_cast<size_t>(Chapter())];
        // With no picture set for the chapter, the block keeps the one from its prefab.
        if (!body.empty()) {
            renderer->sprite = body;
        }
    }
    return block;
}

std::vector<AutoDestroy*> BlocksManager::SpawnBarrier01() {
    const int r = RangeInclusive(0, 100);
    const int p0 = BarrierBoxPercent[0];
    const int p1 = BarrierBoxPercent[1];
    const int p2 = BarrierBoxPercent[2];
    // One draw is compared with running sums. With chances 30, 20 and 10, a draw of 0 to 30 gives
    // four blocks, 31 to 50 three, 51 to 60 two, and 61 to 100 one.
    const size_t count = r <= p0 ? 4 : r <= p0 + p1 ? 3 : r <= p0 + p1 + p2 ? 2 : 1;

    std::vector<int> columns{-2, -1, 0, 1};
    // Dropping random columns, rather than picking them, keeps the rest in left-to-right order, so
    // row indexes also run left to right.
    while (columns.size() > count) {
        columns.erase(columns.begin() + Random::Range(0, static_cast<int>(columns.size())));
    }

    const float unit = HalfWidth() / static_cast<float>(BarrierBoxAmount);
    const bool parts = HasBodyParts();
    // The spawn distance ahead of the head grows by a third on screens less than twice as tall as
    // wide; the head's own height is never scaled.
    const float ahead = (distanceSnakeBarrier + 2.0f * unit) * (TallScreen() ? 1.3333334f : 1.0f);
    const float y = parts ? static_cast<float>(HeadHeight()) + ahead : 0.0f;

    std::vector<AutoDestroy*> row;
    for (int k : columns) {
        const float x = unit * (BarrierInterval * static_cast<float>(k)) + BarrierDeltaPos * currentAspect;
        GameObject* block = NewBlock({x, y, 0.0f});
        if (!block) {
            return row;
        }
        if (parts) {
            // Restarts the distance count that Update checks before the next row.
            previousSnakePos = SM->head()->transform().position().xy();
        }
        if (auto* life = block->GetComponent<AutoDestroy>()) {
            row.push_back(life);
        }
    }

    auto setKind = [&row](int index, int kind) {
        // A block without an AutoDestroy is not in the row, so the row can be shorter than the
        // number of columns and the index is checked.
        if (index >= 0 && static_cast<size_t>(index) < row.size()) {
            row[static_cast<size_t>(index)]->HpKind = kind;
        }
    };
    for (AutoDestroy* block : row) {
        block->HpKind = 1;
    }
    if (row.size() == 4) {
        // std::erase removes by value, so if r2 equals r1 nothing more goes and three entries
        // remain; at least two are left either way, enough for both setKind calls. With r1 = 1 and
        // r2 = 0, {2, 3} remains: block 2 gets kind 2, block 3 gets kind 3, and blocks 0 and 1
        // keep kind 1.
        std::vector<int> index{0, 1, 2, 3};
        const int r1 = Random::Range(0, 4);
        std::erase(index, r1);
        const int r2 = Random::Range(0, 3);
        std::erase(index, r2);
        setKind(index[0], 2);
        setKind(index[1], 3);
    } else if (row.size() == 3) {
        // One index is struck out and the first one left gets kind 3, so it falls on block 0, or
        // on block 1 when 0 was struck.
        std::vector<int> index{0, 1, 2};
        std::erase(index, Random::Range(0, 3));
        setKind(index[0], 3);
    } else if (row.size() == 2) {
        std::vector<int> index{0, 1};
        std::erase(index, Random::Range(0, 2));
        setKind(index[0], 3);
    }

    if (row.size() == 4) {
        // Held as Ref because a block may be destroyed during the delay; SpawnFood checks each one
        // again.
        std::vector<Ref<AutoDestroy>> list(row.begin(), row.end());
        StartCoroutine(CheckFood(std::move(list)));
    }
    return row;
}

// The list is taken by value so that it lives in the coroutine across the wait, after
// SpawnBarrier01 has returned.
Coroutine BlocksManager::CheckFood(std::vector<Ref<AutoDestroy>> spawnList) {
    ++foodCount;
    co_await WaitForSeconds{kFoodDelay};
    SpawnFood(spawnList);
}

std::vector<BlocksManager::FoodPiece>
BlocksManager::SpawnFood(const std::vector<Ref<AutoDestroy>>& spawnList) {
    std::vector<FoodPiece> placed;
    if (spawnList.size() < 2) {
        return placed;
    }
    size_t weakest = 0;
    for (size_t i = 1; i < spawnList.size(); ++i) {
        const AutoDestroy* a = spawnList[i].Get();
        const AutoDestroy* best = spawnList[weakest].Get();
        // A strict comparison keeps the leftmost block on a tie, and any living block replaces a
        // destroyed one as the best so far.
        if (a && (!best || a->life < best->life)) {
            weakest = i;
        }
    }
    const AutoDestroy* block = spawnList[weakest].Get();
    if (!block) {
        return placed;
    }
    Vector2 at = block->transform().position().xy();
    const int shift = Random::Range(0, 3);
    if (shift == 1) {
        at.x += 1.5f;
    } else if (shift == 2) {
        at.x -= 1.5f;
    }
    at.y -= 1.5f;
    const float w = HalfWidth();
    // Keeps the first piece one unit inside the view's edges. The inner max keeps the upper bound
    // from falling below the lower one in a very narrow view, which std::clamp does not allow.
    at.x = std::clamp(at.x, 1.0f - w, std::max(1.0f - w, w - 1.0f));

    const int life = block->life;
    // Splits the weakest block's life into pieces of at most 10 until the third, which takes the
    // rest: 7 stays whole, 14 becomes 10 and 4, 27 becomes 10, 10 and 7, and 45 becomes 10, 10 and
    // 25. The total equals the block's life.
    std::vector<FoodPiece> plan;
    if (life < 10) {
        plan.push_back({at, life});
    } else if (life < 20) {
        plan.push_back({at, 10});
        plan.push_back({{at.x - 1.5f, at.y}, life - 10});
    } else {
        plan.push_back({at, 10});
        plan.push_back({{at.x + 1.5f, at.y}, 10});
        plan.push_back({{at.x + 3.0f, at.y}, life - 20});
    }
    for (const FoodPiece& piece : plan) {
        // A life of exactly 20 leaves a third piece of 0, which is dropped here.
        if (piece.life <= 0) {
            continue;
        }
        PlaceFood(FM.Get(), piece.position, piece.life);
        placed.push_back(piece);
    }
    return placed;
}

// ---- single blocks, barriers, rocks ----

Vector3 BlocksManager::BlockPosition() const {
    const float unit = HalfWidth() / static_cast<float>(BlockBoxAmount);
    // Columns run from -2 to BlockBoxAmount - 3; an amount of 5 would give -2 to 2.
    const int k = Random::Range(-2, BlockBoxAmount - 2);
    const float x = unit * (BlockInterval * static_cast<float>(k)) + BlockDeltaPos * currentAspect;
    if (!HasBodyParts()) {
        return {x, 0.0f, 0.0f};
    }
    // As for rows, only the distance ahead of the head is scaled on a tall screen (doubled here).
    const float ahead = (distanceSnakeBarrier + 2.0f * unit) * (TallScreen() ? 2.0f : 1.0f);
    return {x, static_cast<float>(HeadHeight()) + ahead, 0.0f};
}

bool BlocksManager::PositionUsed(const Vector3& pos) const {
    return std::any_of(SimpleBoxPositions.begin(), SimpleBoxPositions.end(), [&pos](const Vector3& p) {
        // Compares with a small tolerance on each axis, as the coordinates are computed floats.
        return std::fabs(p.x - pos.x) <= 0.00001f && std::fabs(p.y - pos.y) <= 0.00001f &&
               std::fabs(p.z - pos.z) <= 0.00001f;
    });
}

GameObject* BlocksManager::SpawnBlock() {
    const Vector3 pos = BlockPosition();
    // While the head stays within the same whole unit of height, drawing the same column again
    // gives the same place, and the spawn is skipped rather than redrawn.
    if (PositionUsed(pos)) {
        return nullptr;
    }
    SimpleBoxPositions.push_back(pos);
    GameObject* block = NewBlock(pos);
    if (!block) {
        return nullptr;
    }
    block->SetName("SimpleBox");
    block->SetTag("SimpleBox");
    // Row blocks come from the same prefab and do not get this component here; the name, the tag
    // and the mover are what set a single block apart.
    auto* mover = block->AddComponent<MoveObj>();
    const Camera* camera = Camera::main();
    mover->currentAspect = (camera ? camera->aspect() : fullHdAspect) / fullHdAspect;
    mover->moveObjMinSpeed = moveObjMinSpeed;
    mover->moveObjMaxSpeed = moveObjMaxSpeed;
    return block;
}

GameObject* BlocksManager::SpawnBarrier02() {
    const Vector3 pos = BlockPosition();
    const bool used = PositionUsed(pos);
    // Measures against all children of the manager, whatever their kind, so a barrier needs free
    // space around it and not just an unused place.
    for (int i = 0; i < transform().childCount(); ++i) {
        const Vector3 p = transform().GetChild(i)->position();
        if (Vector2::Distance(p.xy(), pos.xy()) < kBarrierClearance) {
            return nullptr;
        }
    }
    if (used) {
        return nullptr;
    }
    SimpleBoxPositions.push_back(pos);
    GameObject* barrier = Barrier02Pool.NextGameObject(pos.xy());
    if (!barrier) {
        Log::Error("BlocksManager: null BlockPrefab02!!");
        return nullptr;
    }
    if (const GameObject* prefab = BlockPrefab02.Get()) {
        barrier->transform().SetLocalScale(prefab->transform().localScale() * BlockDeltaSize);
    }
    if (auto* renderer = barrier->GetComponent<SpriteRenderer>()) {
        renderer->sprite = SpriteDefence[static_cast<size_t>(Chapter())];
    }
    if (auto* mover = barrier->GetComponent<Barrier>()) {
        mover->currentAspect = currentAspect;
        mover->moveObjMinSpeed = moveObjMinSpeed;
        mover->moveObjMaxSpeed = moveObjMaxSpeed;
    }
    // The draw has 101 outcomes, so 30 passes for 0 to 30. The follow-up runs this method again
    // and may start another, so barriers can come in a chain until a draw fails or a place is
    // refused.
    if (barrierCreatePercent >= static_cast<float>(RangeInclusive(0, 100))) {
        StartCoroutine(FollowUpBarrier());
    }
    return barrier;
}

Coroutine BlocksManager::FollowUpBarrier() {
    co_await WaitForSeconds{kFollowUpBarrierDelay};
    SpawnBarrier02();
}

GameObject* BlocksManager::SpawnBarrier03() {
    const Vector3 pos = BlockPosition();
    const bool used = PositionUsed(pos);
    for (int i = 0; i < transform().childCount(); ++i) {
        const Transform* child = transform().GetChild(i);
        // Only other rocks count for the clearance; a rock may land close to a block or barrier as
        // long as the exact place is unused.
        if (child->gameObject()->CompareTag("Rock") &&
            Vector2::Distance(child->position().xy(), pos.xy()) <= kRockClearance) {
            return nullptr;
        }
    }
    if (used) {
        return nullptr;
    }
    SimpleBoxPositions.push_back(pos);
    GameObject* rock = RockPool.NextGameObject(pos.xy());
    if (!rock) {
        Log::Error("BlocksManager: null BlockPrefab03!!");
    }
    return rock;
}

// ---- after a game over, and bars ----

void BlocksManager::SetPreviousSnakePosAfterGameover() {
    // Starts a chain of two steps: the row reference moves after 0.5 seconds and the wall
    // references 0.5 seconds after that.
    Invoke("PreviousPosInvoke", 0.5f);
}

void BlocksManager::PreviousPosInvoke() {
    SnakeMovement* snake = SM.Get();
    if (GameObject* head = snake ? snake->head() : nullptr) {
        // Only the height is updated, since that is all Update compares. Without it, the climb
        // would still be counted from the head's place at the last row.
        previousSnakePos.y = head->transform().position().y;
    }
    // Queued even when there is no head, because the next step looks the head up again for itself.
    Invoke("PreviousWallPosInvoke", 0.5f);
}

void BlocksManager::PreviousWallPosInvoke() {
    SnakeMovement* snake = SM.Get();
    if (GameObject* head = snake ? snake->head() : nullptr) {
        // Both walls restart from the same point, the head's current position.
        previousLeftWallPos = previousRightWallPos = head->transform().position().xy();
    }
}

void BlocksManager::DeleteBar() {
    for (int i = 0; i < transform().childCount(); ++i) {
        // Children without an AutoDestroy have no bars to remove and are passed over.
        if (auto* block = transform().GetChild(i)->gameObject()->GetComponent<AutoDestroy>()) {
            block->DeleteToAllBar();
        }
    }
}

} // namespace tv
