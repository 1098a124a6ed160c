// The food and item spawner: food, stars, god-mode and fire items in timed waves of five slots
// across the view, boosters each time the snake has climbed a set height, and food of a given worth
// wherever the block spawner asks for it. One pool per pick-up kind.
#pragma once

#include "field/LevelDesign.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"
#include "services/RunState.h"
#include "toolkit/GameObjectPool.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class SnakeMovement;

class FoodManager : public Behaviour {
public:
    // The scene's FoodManager, or null.
    static FoodManager* Instance() { return SceneInstance<FoodManager>::Get(); }
    static constexpr float kFullHdAspect = 0.5625f;
    // God-mode and fire items keep this far apart (parked ones included).
    static constexpr float kItemSpacing = 2.0f;

    // What a placed or taken pick-up was, for the run trace (RunState::onPickUpSpawned and
    // onPickUpTaken): its tag, where it stands, a food's worth (0 for items), and for a taken one the
    // snake's parts once the frame's contacts are done.
    using Note = RunState::PickUp;

    FoodManager() = default;
    FoodManager(const FoodManager&) = default;
    ~FoodManager() override = default;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Loads the stage's pick-up values, resets the item counts and runs one food wave at once.
    void GameStag();
    void SpawnFood();
    void SpawnStar();
    void SpawnGodMode();
    void SpawnFire();
    void SpawnBooster();
    // One food at spawnPos worth between 1 and life; nothing for life <= 0.
    void SpecifiedSpawnFood(Vector2 spawnPos, int life);
    // The pool of a pick-up tag, or nullptr for any other tag.
    GameObjectPool* PoolFor(std::string_view tag);
    // The head took this pick-up; reported to the run's onPickUpTaken after this frame's contacts.
    void Taken(const GameObject& pickUp, int amount);
    // The slot chance of god-mode, fire and star items for a frequency value q.
    static bool ItemChance(int q);

    Ref<SnakeMovement> SM;
    Ref<GameObject> FoodPrefab;
    Ref<GameObject> StarPrefab;
    Ref<GameObject> GodPrefab;
    Ref<GameObject> FirePrefab;
    Ref<GameObject> BoosterPrefab;
    GameObjectPool foodPool;
    GameObjectPool starPool;
    GameObjectPool godModePool;
    GameObjectPool firePool;
    GameObjectPool boosterPool;

    int foodAppearanceFrequency = 0;
    int starAppearanceFrequency = 0;
    int godAppearanceFrequency = 0;
    int fireAppearanceFrequency = 0;
    float foodTimeBetweenFoodSpawn = 0.0f;
    float starTimeBetweenFoodSpawn = 0.0f;
    float godTimeBetweenFoodSpawn = 0.0f;
    float fireTimeBetweenFoodSpawn = 0.0f;
    float foodItemIncreaseTime = 0.0f;
    float starItemIncreaseTime = 0.0f;
    float godItemIncreaseTime = 0.0f;
    float fireItemIncreaseTime = 0.0f;
    float foodLimitedTime = 0.0f;
    float starLimitedTime = 0.0f;
    float thisFoodTime = 0.0f;
    float thisStarTime = 0.0f;
    float thisGodTime = 0.0f;
    float thisFireTime = 0.0f;
    int limitStarCount = 0;
    int limitedGodItemCount = 0;
    int limitedFireItemCount = 0;
    int starCount = 0;
    int godItemCount = 0;
    int fireItemCount = 0;
    int foodCount = 0;
    int BoosterBoxAmount = 4;
    float BoosterInterval = 1.9f;
    float BoosterDeltaPos = 0.6f;
    int minBoosterSpawnDist = 0;
    int boosterPercent = 0;
    float distanceBooster = 10.0f;
    float foodDistance = 10.0f;
    bool isFirstSpawn = false;
    float currentAspect = 1.0f;
    Vector3 previousSnakePos{};
    STAGE_UNIT stage{};

private:
    // x and y of wave slot i (-2 .. 2).
    Vector2 SlotPosition(int i) const;
    // Waves run only while the course is live and well short of the goal.
    bool WavesAllowed() const;
    float Percent() const;
    void SetTailSprite(GameObject* food) const;
    void Placed(const GameObject* pickUp, int amount) const;
    std::vector<Note> taken_;
    void SpawnItemWave(int frequency, GameObjectPool& pool, int& itemCount, float& interval, float increase);
};

} // namespace tv
