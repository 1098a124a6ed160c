/*
 * Turns the CSV stage table into STAGE_UNIT records and picks the record a stage is played with.
 * Awake publishes the instance and runs LoadTable, where the row number selects the field through
 * kRowFields and the column number selects the chapter. The lookups split a running stage index
 * with ChapterOf and StageOf, then return a reference into the scene's arrays, or to a shared
 * default record after logging an error. Resizing those arrays makes references taken earlier
 * invalid.
 */
#include "field/LevelDesign.h"

#include "platform/core/Log.h"
#include "services/CSVReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

namespace tv {

namespace {

using FieldRef = std::variant<float STAGE_UNIT::*, int32_t STAGE_UNIT::*, bool STAGE_UNIT::*>;

// Row r of the text asset fills kRowFields[r].
const FieldRef kRowFields[LevelDesign::kTableRows] = {
    &STAGE_UNIT::SnakeSpeed,
    &STAGE_UNIT::Distance,
    &STAGE_UNIT::BlockMinSpawnTime,
    &STAGE_UNIT::BlockMaxSpawnTime,
    &STAGE_UNIT::BarrierMinSpawnTime,
    &STAGE_UNIT::BarrierMaxSpawnTime,
    &STAGE_UNIT::RockMinSpawnTime,
    &STAGE_UNIT::RockMaxSpawnTime,
    &STAGE_UNIT::BlockMinSpawnDist,
    &STAGE_UNIT::FoodAppearanceFrequency,
    &STAGE_UNIT::FoodTimeBetweenFoodSpawn,
    &STAGE_UNIT::FoodItemIncreaseTime,
    &STAGE_UNIT::FoodLimitedTime,
    &STAGE_UNIT::StarAppearanceFrequency,
    &STAGE_UNIT::StarTimeBetweenFoodSpawn,
    &STAGE_UNIT::StarItemIncreaseTime,
    &STAGE_UNIT::StarLimitedTime,
    &STAGE_UNIT::GodAppearanceFrequency,
    &STAGE_UNIT::GodTimeBetweenFoodSpawn,
    &STAGE_UNIT::LimitedGodItemCount,
    &STAGE_UNIT::GodItemIncreaseTime,
    &STAGE_UNIT::FireAppearanceFrequency,
    &STAGE_UNIT::FireTimeBetweenFoodSpawn,
    &STAGE_UNIT::LimitedFireItemCount,
    &STAGE_UNIT::FireItemIncreaseTime,
    &STAGE_UNIT::BoosterMinSpawnDist,
    &STAGE_UNIT::BoosterPercent,
    &STAGE_UNIT::BoxPercent,
    &STAGE_UNIT::DefenceBarrier,
    &STAGE_UNIT::BarBarrier,
    &STAGE_UNIT::SpawnRock,
    &STAGE_UNIT::StageIncreaseNum,
    &STAGE_UNIT::barrierCreatePercent,
    &STAGE_UNIT::moveObjMinSpeed,
    &STAGE_UNIT::moveObjMaxSpeed,
    &STAGE_UNIT::minSpawnWallLength,
    &STAGE_UNIT::maxSpawnWallLength,
    &STAGE_UNIT::minSpawnWallCount,
    &STAGE_UNIT::maxSpawnWallCount,
};

// Strips spaces and tabs only; any other character, a carriage return included, stays and makes
// the number parse fail.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Succeeds only if the number uses up the whole trimmed text, so "12a" fails, as does "3.5" for an
// integer, or a value too large for T. The leading plus is removed by hand because std::from_chars
// does not accept one. The result is stored last, which leaves out unchanged on failure.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    T value{};
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc{} || end != text.data() + text.size()) {
        return false;
    }
    out = value;
    return true;
}

const STAGE_UNIT& EmptyUnit() {
    // Static, because callers receive a reference that must outlive the call.
    static const STAGE_UNIT unit{};
    return unit;
}

} // namespace

void LevelDesign::Awake() {
    SceneInstance<LevelDesign>::Set(*this);
    LoadTable();
}

bool LevelDesign::SetValue(float& target, std::string_view value) {
    // "nan" and "inf" read as floats, but no speed, distance or timer can take them.
    float number = 0.0f;
    if (!ParseWhole(value, number) || !std::isfinite(number)) {
        return false;
    }
    target = number;
    return true;
}

bool LevelDesign::SetValue(int32_t& target, std::string_view value) {
    return ParseWhole(value, target);
}

// Only the number 1 gives true; other integers give false, and a word such as "true" is rejected
// as not a number.
bool LevelDesign::SetValue(bool& target, std::string_view value) {
    int32_t number = 0;
    if (!ParseWhole(value, number)) {
        return false;
    }
    target = number == 1;
    return true;
}

// Cells are stored row by row, so a bad cell at row 5, column 3 leaves rows 0 to 4 stored in full
// and row 5 stored for columns 1 and 2 only.
bool LevelDesign::LoadTable() {
    if (isDebug) {
        return true;
    }
    const auto grid = CSVReader::SplitCsvGrid(localizeAsset);
    // Rows past the field list are ignored, and fields whose rows are absent keep the values the
    // scene gave them.
    for (size_t r = 0; r < grid.size() && r < static_cast<size_t>(kTableRows); ++r) {
        const auto& row = grid[r];
        // Column 0 is not read. As the column number is also the chapter index, CHAPTER_INFO[0]
        // keeps its scene values.
        for (size_t c = 1; c < row.size(); ++c) {
            if (c >= CHAPTER_INFO.size() || CHAPTER_INFO[c].LEVEL_INFO.size() < kStagesPerChapter) {
                Log::Error("LevelDesign: stage table column " + std::to_string(c) +
                           " has no chapter of ten stages; loading stopped at row " + std::to_string(r));
                return false;
            }
            // The cell is parsed into a scratch record first, so a failed cell changes no stage,
            // and one parse serves all ten stages below.
            STAGE_UNIT parsed{};
            bool ok = std::visit([&](auto field) { return SetValue(parsed.*field, row[c]); }, kRowFields[r]);
            if (!ok) {
                Log::Error("LevelDesign: stage table cell at row " + std::to_string(r) + ", column " +
                           std::to_string(c) + " is not a number (\"" + row[c] + "\"); loading stopped");
                return false;
            }
            for (int s = 0; s < kStagesPerChapter; ++s) {
                STAGE_UNIT& unit = CHAPTER_INFO[c].LEVEL_INFO[static_cast<size_t>(s)].STAGE_UNIT;
                std::visit([&](auto field) { unit.*field = parsed.*field; }, kRowFields[r]);
            }
        }
    }
    return true;
}

// Integer division gives the chapter: stage 23 with ten a chapter is in chapter 2. The zero test
// avoids dividing by zero.
int LevelDesign::ChapterOf(int currentLevel, int stagesPerChapter) {
    return stagesPerChapter == 0 ? 0 : currentLevel / stagesPerChapter;
}

// With ten stages a chapter, stage 23 is in chapter 2 and 23 % 20 gives 3. In chapter 0 the
// divisor would be zero, so the index is returned as it is.
int LevelDesign::StageOf(int currentLevel, int stagesPerChapter) {
    int chapter = ChapterOf(currentLevel, stagesPerChapter);
    return chapter >= 1 ? currentLevel % (chapter * kStagesPerChapter) : currentLevel;
}

const STAGE_UNIT& LevelDesign::ChapterStageUnit(int chapter) const {
    if (STAGE_INFO.empty()) {
        Log::Error("LevelDesign: STAGE_INFO is empty!!");
        return EmptyUnit();
    }
    // Two limits apply: chapter 14 becomes 9, and with only six entries that becomes 5, the last
    // one.
    size_t index = static_cast<size_t>(std::clamp(chapter, 0, 9));
    return STAGE_INFO[std::min(index, STAGE_INFO.size() - 1)].STAGE_UNIT;
}

const STAGE_UNIT& LevelDesign::SpawnerStageUnit(int currentLevel, int stagesPerChapter) const {
    // Only the chapter is capped; the stage below comes from the uncapped index. With ten a
    // chapter, stage 215 is in chapter 21, which is capped to 19, while its stage is 215 % 210 =
    // 5.
    int stageInfoLv = std::clamp(ChapterOf(currentLevel, stagesPerChapter), 0, 19);
    int currentLv = StageOf(currentLevel, stagesPerChapter);
    if (static_cast<size_t>(stageInfoLv) < CHAPTER_INFO.size()) {
        Log::Info("LevelDesign.Instance.CHAPTER_INFO[stageInfoLv].LEVEL_INFO.Length = " +
                  std::to_string(CHAPTER_INFO[static_cast<size_t>(stageInfoLv)].LEVEL_INFO.size()));
    }
    // In debug mode the stage within the chapter plays no part. A chapter without an entry gives
    // the default record here, whereas ChapterStageUnit falls back to the last entry.
    if (isDebug) {
        if (static_cast<size_t>(stageInfoLv) >= STAGE_INFO.size()) {
            Log::Error("LevelDesign: STAGE_INFO has no entry " + std::to_string(stageInfoLv) + "!!");
            return EmptyUnit();
        }
        return STAGE_INFO[static_cast<size_t>(stageInfoLv)].STAGE_UNIT;
    }
    if (static_cast<size_t>(stageInfoLv) >= CHAPTER_INFO.size()) {
        Log::Error("LevelDesign: CHAPTER_INFO has no chapter " + std::to_string(stageInfoLv) + "!!");
        return EmptyUnit();
    }
    const auto& levels = CHAPTER_INFO[static_cast<size_t>(stageInfoLv)].LEVEL_INFO;
    Log::Info("stageInfoLv = " + std::to_string(stageInfoLv));
    Log::Info("currentLv = " + std::to_string(currentLv));
    // A negative currentLevel lands here: it is clamped to chapter 0, but StageOf passes it
    // through unchanged.
    if (currentLv < 0 || static_cast<size_t>(currentLv) >= levels.size()) {
        Log::Error("LevelDesign: chapter " + std::to_string(stageInfoLv) + " has no stage " +
                   std::to_string(currentLv) + "!!");
        return EmptyUnit();
    }
    return levels[static_cast<size_t>(currentLv)].STAGE_UNIT;
}

} // namespace tv
