/*
 * Places pick-ups ahead of the head from five pools and reports what is placed and taken. Start
 * builds the pools and subscribes to the stage event, so it has to run before a stage is set up.
 * GameStag copies the stage's numbers into working fields, which the spawns then stretch. Update
 * runs timers for food, star, god mode and fire, while the booster depends on the height climbed.
 * Pick-ups report through Taken, whose notes wait for LateUpdate, and find their way back through
 * PoolFor.
 */
#include "field/FoodManager.h"

#include "field/FoodBehavior.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/random/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "server/GameData.h"
#include "snake/SnakeMovement.h"

#include <algorithm>
#include <cmath>

namespace tv {

// Clears the pointer only if it is still this object, as a later manager's Awake may have replaced
// it.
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
    // The subscribed callback holds this, so it must go before the object does.
    if (GameController::Instance) {
        GameController::Instance->GameStage.Unsubscribe(this);
    }
}

void FoodManager::Start() {
    if (!SM.Get()) {
        if (GameObject* manager = gameObject()->scene().FindWithTag("SnakeManager")) {
            SM = manager->GetComponent<SnakeMovement>();
        }
    }
    if (!SM.Get()) {
        Log::Error("FoodManager: null SnakeManager!!");
    }
    if (GameController::Instance) {
        GameController::Instance->GameStage.Subscribe(this, [this] { GameStag(); });
    } else {
        Log::Error("FoodManager: null GameController!!");
    }
    const Camera* camera = Camera::main();
    // The aspect is relative to kFullHdAspect, and narrower views spawn further ahead: at 0.8 both
    // distances grow by (1 - 0.8) * 5 = 1. They are changed in place, so running this twice would
    // shift them twice.
    currentAspect = (camera ? camera->aspect() : kFullHdAspect) / kFullHdAspect;
    distanceBooster += (1.0f - currentAspect) * 5.0f;
    foodDistance += (1.0f - currentAspect) * 5.0f;
    foodPool = GameObjectPool(FoodPrefab.Get(), &transform());
    starPool = GameObjectPool(StarPrefab.Get(), &transform());
    godModePool = GameObjectPool(GodPrefab.Get(), &transform());
    firePool = GameObjectPool(FirePrefab.Get(), &transform());
    boosterPool = GameObjectPool(BoosterPrefab.Get(), &transform());
}

GameObjectPool* FoodManager::PoolFor(std::string_view tag) {
    if (tag == "Food") {
        return &foodPool;
    }
    if (tag == "Star") {
        return &starPool;
    }
    if (tag == "GodMode") {
        return &godModePool;
    }
    if (tag == "Fire") {
        return &firePool;
    }
    if (tag == "Booster") {
        return &boosterPool;
    }
    return nullptr;
}

// Reloading the intervals undoes the growth caused by the last stage's spawns. Without LevelDesign
// the old numbers stay and nothing is spawned.
void FoodManager::GameStag() {
    Log::Info("FOODManager");
    if (!LevelDesign::Instance) {
        Log::Error("FoodManager: null LevelDesign!!");
        return;
    }
    const int perChapter = GameController::Instance ? GameController::Instance->level : 10;
    stage = LevelDesign::Instance->SpawnerStageUnit(GameData::Instance().USER_CURRENT_LEVEL, perChapter);
    foodAppearanceFrequency = stage.FoodAppearanceFrequency;
    foodTimeBetweenFoodSpawn = stage.FoodTimeBetweenFoodSpawn;
    foodItemIncreaseTime = stage.FoodItemIncreaseTime;
    foodLimitedTime = stage.FoodLimitedTime;
    starAppearanceFrequency = stage.StarAppearanceFrequency;
    starTimeBetweenFoodSpawn = stage.StarTimeBetweenFoodSpawn;
    starItemIncreaseTime = stage.StarItemIncreaseTime;
    starLimitedTime = stage.StarLimitedTime;
    godAppearanceFrequency = stage.GodAppearanceFrequency;
    godTimeBetweenFoodSpawn = stage.GodTimeBetweenFoodSpawn;
    godItemIncreaseTime = stage.GodItemIncreaseTime;
    limitedGodItemCount = stage.LimitedGodItemCount;
    fireAppearanceFrequency = stage.FireAppearanceFrequency;
    fireTimeBetweenFoodSpawn = stage.FireTimeBetweenFoodSpawn;
    fireItemIncreaseTime = stage.FireItemIncreaseTime;
    limitedFireItemCount = stage.LimitedFireItemCount;
    minBoosterSpawnDist = stage.BoosterMinSpawnDist;
    boosterPercent = stage.BoosterPercent;
    godItemCount = 0;
    fireItemCount = 0;
    previousSnakePos = {};
    isFirstSpawn = true;
    SpawnFood();
}

float FoodManager::Percent() const {
    return GameController::Instance ? GameController::Instance->Percent : 0.0f;
}

bool FoodManager::WavesAllowed() const {
    const GameController* gc = GameController::Instance;
    return gc && gc->IsRemove && gc->Percent < 0.9f;
}

// q is not a percentage: 90 passes one draw in ten and 50 one in fifty. From 100 on it passes at
// once, which also keeps the range from being empty.
bool FoodManager::ItemChance(int q) {
    return q >= 100 || Random::Range(0, 100 - q) == 1;
}

// With i from -2 to 2, a half width of 5 gives a unit of 1 and x of -3, -1.5, 0, 1.5 and 3. The
// head's height is cut to a whole number, so 17.8 counts as 17; without a head the height is 0.
Vector2 FoodManager::SlotPosition(int i) const {
    const float u5 = SnakeMovement::ViewHalfWidth() / 5.0f;
    const SnakeMovement* snake = SM.Get();
    const GameObject* head = snake ? snake->head() : nullptr;
    const float x = u5 * (static_cast<float>(i) * 1.5f);
    if (!head) {
        return {x, 0.0f};
    }
    const float h = std::trunc(head->transform().position().y);
    return {x, foodDistance + 2.0f * u5 + h};
}

void FoodManager::SetTailSprite(GameObject* food) const {
    const SnakeMovement* snake = SM.Get();
    auto* renderer = food ? food->GetComponent<SpriteRenderer>() : nullptr;
    if (!snake || !renderer || snake->SpriteTail.empty()) {
        return;
    }
    const int perChapter = GameController::Instance ? GameController::Instance->level : 10;
    const int chapter = LevelDesign::ChapterOf(GameData::Instance().USER_CURRENT_LEVEL, perChapter);
    // Capped at index 19 and at the last sprite: with 12 sprites, chapter 15 uses index 11. An
    // empty list was turned away above, or size() - 1 would wrap round.
    const size_t index =
        std::min(static_cast<size_t>(std::clamp(chapter, 0, 19)), snake->SpriteTail.size() - 1);
    renderer->sprite = snake->SpriteTail[index];
}

void FoodManager::Update() {
    if (GameController::gameState != GameState::GAME) {
        return;
    }
    const float dt = Time::deltaTime();
    const bool allowed = WavesAllowed();
    if (thisFoodTime < foodTimeBetweenFoodSpawn) {
        thisFoodTime += dt;
    } else {
        // A wave that falls due while waves are not allowed is dropped and the timer restarts, so
        // none are saved up for later.
        if (allowed) {
            SpawnFood();
        }
        foodCount = 0;
        thisFoodTime = 0.0f;
    }
    if (thisStarTime < starTimeBetweenFoodSpawn) {
        thisStarTime += dt;
    } else {
        if (allowed) {
            SpawnStar();
        }
        thisStarTime = 0.0f;
    }
    // At the limit the timer stands still. It resumes when FoodBehavior lowers the count for an
    // item that landed on something.
    if (godItemCount < limitedGodItemCount) {
        if (thisGodTime < godTimeBetweenFoodSpawn) {
            thisGodTime += dt;
        } else {
            if (allowed) {
                SpawnGodMode();
            }
            thisGodTime = 0.0f;
        }
    }
    if (fireItemCount < limitedFireItemCount) {
        if (thisFireTime < fireTimeBetweenFoodSpawn) {
            thisFireTime += dt;
        } else {
            if (allowed) {
                SpawnFire();
            }
            thisFireTime = 0.0f;
        }
    }
    const SnakeMovement* snake = SM.Get();
    const GameObject* head = snake ? snake->head() : nullptr;
    const GameController* gc = GameController::Instance;
    if (head && gc && gc->IsRemove &&
        head->transform().position().y - previousSnakePos.y > static_cast<float>(minBoosterSpawnDist) &&
        gc->Percent < 0.7f) {
        SpawnBooster();
    }
}

// Tag and position are copied now, because the pick-up goes back to its pool in its own
// LateUpdate. The part count stays 0 until this class's LateUpdate fills it in.
void FoodManager::Taken(const GameObject& pickUp, int amount) {
    if (onTaken) {
        taken_.push_back({pickUp.tag(), pickUp.transform().position().xy(), amount, 0});
    }
}

void FoodManager::LateUpdate() {
    if (taken_.empty()) {
        return;
    }
    const SnakeMovement* snake = SM.Get();
    std::vector<Note> notes;
    // The list is emptied before any callback runs, so a Taken call made from inside one joins the
    // next batch and does not disturb this loop.
    notes.swap(taken_);
    for (Note& note : notes) {
        note.parts = snake ? static_cast<int>(snake->BodyParts.size()) : 0;
        if (onTaken) {
            onTaken(note);
        }
    }
}

void FoodManager::Placed(const GameObject* pickUp, int amount) const {
    if (onSpawn && pickUp) {
        onSpawn({pickUp->tag(), pickUp->transform().position().xy(), amount, 0});
    }
}

void FoodManager::SpawnFood() {
    for (int i = -2; i <= 2; ++i) {
        Vector2 at = SlotPosition(i);
        const int r = Random::Range(0, 101);
        // The stage's first slot always gets food, 2 units lower, whatever the chance setting.
        const bool first = isFirstSpawn;
        if (first) {
            at.y -= 2.0f;
            isFirstSpawn = false;
        }
        // r is 0 to 100 inclusive, so a setting of 30 passes 31 of 101 draws and 0 still passes
        // one.
        if (first || r <= foodAppearanceFrequency) {
            GameObject* food = foodPool.NextGameObject(at);
            SetTailSprite(food);
            const auto* behaviour = food ? food->GetComponent<FoodBehavior>() : nullptr;
            Placed(food, behaviour ? behaviour->foodAmount : 0);
            // Three pieces with a step of 0.2 lengthen an interval of 4 to 4.6, unless the limit
            // is lower.
            foodTimeBetweenFoodSpawn =
                std::min(foodTimeBetweenFoodSpawn + foodItemIncreaseTime, foodLimitedTime);
        }
    }
    foodCount += 1;
    const SnakeMovement* snake = SM.Get();
    // A snake of at most 4 parts gets extra rows: from a count of 0 the nested calls raise it to
    // 1, 2 and 3, and the third stops. Update sets the count back to 0 after a wave.
    if (snake && snake->BodyParts.size() <= 4 && foodCount <= 2) {
        SpawnFood();
    }
}

void FoodManager::SpawnStar() {
    starCount += 1;
    for (int i = -2; i <= 2; ++i) {
        if (ItemChance(starAppearanceFrequency) && Percent() < 0.8f) {
            Placed(starPool.NextGameObject(SlotPosition(i)), 0);
            // The interval grows with each star placed, as the food's does with each piece.
            starTimeBetweenFoodSpawn =
                std::min(starTimeBetweenFoodSpawn + starItemIncreaseTime, starLimitedTime);
        }
    }
}

// itemCount and interval are the god mode or fire fields themselves, so each placement moves the
// count and timer that Update reads. The limit is tested there before the wave, not here for each
// slot. The interval has no cap, unlike those of food and star.
void FoodManager::SpawnItemWave(int frequency, GameObjectPool& pool, int& itemCount, float& interval,
                                float increase) {
    for (int i = -2; i <= 2; ++i) {
        const bool chance = ItemChance(frequency);
        const Vector2 at = SlotPosition(i);
        bool blocked = false;
        Transform& t = transform();
        // Both kinds are tested whichever is being spawned, so a slot too close to either is
        // passed over.
        for (int c = 0; c < t.childCount() && !blocked; ++c) {
            const GameObject* item = t.GetChild(c)->gameObject();
            if ((item->CompareTag("GodMode") || item->CompareTag("Fire")) &&
                Vector2::Distance(item->transform().position().xy(), at) < kItemSpacing) {
                blocked = true;
            }
        }
        if (chance && !blocked && Percent() < 0.8f) {
            if (GameObject* item = pool.NextGameObject(at)) {
                const Vector3 s = item->transform().localScale();
                item->transform().SetLocalScale({0.4f, 0.4f, s.z});
                Placed(item, 0);
            }
            itemCount += 1;
            interval += increase;
        }
    }
}

void FoodManager::SpawnGodMode() {
    SpawnItemWave(godAppearanceFrequency, godModePool, godItemCount, godTimeBetweenFoodSpawn,
                  godItemIncreaseTime);
}

void FoodManager::SpawnFire() {
    SpawnItemWave(fireAppearanceFrequency, firePool, fireItemCount, fireTimeBetweenFoodSpawn,
                  fireItemIncreaseTime);
}

// With 4 boxes k is -2 to 1 and a half width of 4 makes u 1. With a distance of 10 and the head at
// 20.7, y is 20 + 12 = 32, or 20 + 16 = 36 where the extra third applies.
void FoodManager::SpawnBooster() {
    const int k = Random::Range(-2, BoosterBoxAmount - 2);
    const float u = SnakeMovement::ViewHalfWidth() / static_cast<float>(std::max(BoosterBoxAmount, 1));
    const float x = u * (BoosterInterval * static_cast<float>(k)) + BoosterDeltaPos * currentAspect;
    SnakeMovement* snake = SM.Get();
    GameObject* head = snake ? snake->head() : nullptr;
    float y = 0.0f;
    if (head) {
        // On screens less than twice as tall as wide the distance ahead of the head grows by a third;
        // the head's own height is never scaled.
        const bool tall = Screen::width() > 0 && Screen::height() / Screen::width() == 1;
        const float ahead = (distanceBooster + 2.0f * u) * (tall ? 1.3333334f : 1.0f);
        y = std::trunc(head->transform().position().y) + ahead;
    }
    if (GameObject* booster = boosterPool.NextGameObject({x, y})) {
        if (auto* box = booster->GetComponent<BoxCollider2D>()) {
            box->SetEnabled(true);
        }
        Placed(booster, 0);
    }
    // Moved on even if the pool gave nothing; otherwise Update would call this again on the next
    // frame.
    if (head) {
        previousSnakePos = head->transform().position();
    }
}

void FoodManager::SpecifiedSpawnFood(Vector2 spawnPos, int life) {
    if (life <= 0) {
        return;
    }
    GameObject* food = foodPool.NextGameObject(spawnPos);
    if (!food) {
        return;
    }
    SetTailSprite(food);
    // SetLife comes after the object is enabled, which drew a random worth, and before Placed, so
    // the reported amount is the final one.
    if (auto* behaviour = food->GetComponent<FoodBehavior>()) {
        behaviour->SetLife(life);
        Placed(food, behaviour->foodAmount);
    }
}

} // namespace tv
