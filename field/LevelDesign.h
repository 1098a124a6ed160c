// The stage table: one record of tuning numbers per stage, loaded from a CSV text asset.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The tuning of one stage: snake speed, course length, spawner timers and chances, wall rules.
struct STAGE_UNIT {
    float SnakeSpeed = 0.0f;
    float Distance = 0.0f;
    float BlockMinSpawnTime = 0.0f;
    float BlockMaxSpawnTime = 0.0f;
    float BarrierMinSpawnTime = 0.0f;
    float BarrierMaxSpawnTime = 0.0f;
    float RockMinSpawnTime = 0.0f;
    float RockMaxSpawnTime = 0.0f;
    int32_t BlockMinSpawnDist = 0;
    int32_t FoodAppearanceFrequency = 0;
    float FoodTimeBetweenFoodSpawn = 0.0f;
    float FoodItemIncreaseTime = 0.0f;
    float FoodLimitedTime = 0.0f;
    int32_t StarAppearanceFrequency = 0;
    float StarTimeBetweenFoodSpawn = 0.0f;
    float StarItemIncreaseTime = 0.0f;
    float StarLimitedTime = 0.0f;
    int32_t GodAppearanceFrequency = 0;
    float GodTimeBetweenFoodSpawn = 0.0f;
    int32_t LimitedGodItemCount = 0;
    float GodItemIncreaseTime = 0.0f;
    int32_t FireAppearanceFrequency = 0;
    float FireTimeBetweenFoodSpawn = 0.0f;
    int32_t LimitedFireItemCount = 0;
    float FireItemIncreaseTime = 0.0f;
    int32_t BoosterMinSpawnDist = 0;
    int32_t BoosterPercent = 0;
    int32_t BoxPercent = 0;
    bool DefenceBarrier = false;
    bool BarBarrier = false;
    bool SpawnRock = false;
    float StageIncreaseNum = 0.0f;
    float barrierCreatePercent = 0.0f;
    float moveObjMinSpeed = 0.0f;
    float moveObjMaxSpeed = 0.0f;
    int32_t minSpawnWallLength = 0;
    int32_t maxSpawnWallLength = 0;
    int32_t minSpawnWallCount = 0;
    int32_t maxSpawnWallCount = 0;
    // Not in the text asset: the scene gives these.
    int32_t BarrierBox4Percent = 0;
    int32_t BarrierBox3Percent = 0;
    int32_t BarrierBox2Percent = 0;
    int32_t BarPercent = 0;

    bool operator==(const STAGE_UNIT&) const = default;
};

// One stage with an editing label.
struct STAGE_INFO {
    std::string LEVEL_NAME;
    tv::STAGE_UNIT STAGE_UNIT;
};

// One chapter: its label and its stages.
struct CHAPTER_INFO {
    std::string CHAPTER_NAME;
    std::vector<tv::STAGE_INFO> LEVEL_INFO;
};

// Owns the stage table. The scene sizes both arrays; loading only overwrites values in them.
class LevelDesign : public Behaviour {
public:
    // Rows of the text asset that fill STAGE_UNIT fields, in field order.
    static constexpr int kTableRows = 39;
    static constexpr int kStagesPerChapter = 10;

    // The scene's LevelDesign, or null.
    static LevelDesign* Instance() { return SceneInstance<LevelDesign>::Get(); }

    std::vector<tv::STAGE_INFO> STAGE_INFO;
    std::vector<tv::CHAPTER_INFO> CHAPTER_INFO;
    // Skips the text asset; spawners then read STAGE_INFO by chapter.
    bool isDebug = false;
    // The stage table as CSV text.
    std::string localizeAsset;

    LevelDesign() = default;
    LevelDesign(const LevelDesign&) = default;
    ~LevelDesign() override = default;

    void Awake() override;

    // Reads localizeAsset into CHAPTER_INFO. Stops at the first cell that does not parse or has no
    // chapter to go to; what was stored before stays. Returns whether every cell was stored.
    bool LoadTable();
    // Cell conversions; false, with the target unchanged, when the cell is not a (finite) number.
    static bool SetValue(float& target, std::string_view value);
    static bool SetValue(int32_t& target, std::string_view value);
    static bool SetValue(bool& target, std::string_view value);

    // Chapter and stage within it of a 0-based stage index, for stagesPerChapter stages a chapter.
    static int ChapterOf(int currentLevel, int stagesPerChapter);
    static int StageOf(int currentLevel, int stagesPerChapter);
    // The chapter-level entry the snake speed and the course length come from: min(chapter, 9).
    const tv::STAGE_UNIT& ChapterStageUnit(int chapter) const;
    // The record a spawner plays a stage with, with the spawners' log lines; chapter capped at 19.
    const tv::STAGE_UNIT& SpawnerStageUnit(int currentLevel, int stagesPerChapter) const;
};

} // namespace tv
