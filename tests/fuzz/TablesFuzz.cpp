// Fuzz entry of the CSV splitter and the two tables a designer edits by hand.
#include "field/LevelDesign.h"
#include "fuzz/FuzzTargets.h"
#include "platform/core/Log.h"
#include "services/CSVReader.h"
#include "services/LocalizeManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

namespace tv::fuzz {

namespace {

// Feeds one input to the CSV splitter, the stage table loader and the localisation loader, and
// turns a broken rule into an abort. TablesOneInput first splits the opening row in two ways and
// compares them, then hands the same text to both table readers. Fault prints the reason and
// aborts, so a fuzzer sees a crash instead of a return value. Each reader fills its own table
// object, but the chosen locale is static and has to be put back after use.
[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what);
    std::abort();
}

// Every float of a stored stage must be a finite number: the game steps speeds and timers by them.
void CheckFinite(const STAGE_UNIT& u) {
    for (float v : {u.SnakeSpeed,
                    u.Distance,
                    u.BlockMinSpawnTime,
                    u.BlockMaxSpawnTime,
                    u.BarrierMinSpawnTime,
                    u.BarrierMaxSpawnTime,
                    u.RockMinSpawnTime,
                    u.RockMaxSpawnTime,
                    u.FoodTimeBetweenFoodSpawn,
                    u.FoodItemIncreaseTime,
                    u.FoodLimitedTime,
                    u.StarTimeBetweenFoodSpawn,
                    u.StarItemIncreaseTime,
                    u.StarLimitedTime,
                    u.GodTimeBetweenFoodSpawn,
                    u.GodItemIncreaseTime,
                    u.FireTimeBetweenFoodSpawn,
                    u.FireItemIncreaseTime,
                    u.StageIncreaseNum,
                    u.barrierCreatePercent,
                    u.moveObjMinSpeed,
                    u.moveObjMaxSpeed}) {
        if (!std::isfinite(v)) {
            Fault("the stage table stored a number that is not finite");
        }
    }
}

void ReadAsStageTable(std::string_view text) {
    LevelDesign design;
    // Sized as the game scene sizes them: 21 chapters of ten stages, 20 chapter-level entries.
    design.CHAPTER_INFO.assign(21, {});
    for (auto& chapter : design.CHAPTER_INFO) {
        chapter.LEVEL_INFO.assign(LevelDesign::kStagesPerChapter, {});
    }
    design.STAGE_INFO.assign(20, {});
    design.localizeAsset = std::string(text);
    design.LoadTable();
    for (const auto& chapter : design.CHAPTER_INFO) {
        for (const auto& stage : chapter.LEVEL_INFO) {
            CheckFinite(stage.STAGE_UNIT);
        }
    }
    // Steps of 7 visit 0 to 217. The last two, 210 and 217, lie past the 210 stages (21 chapters
    // of ten) sized above, so the lookup is also asked for levels beyond the table.
    for (int level = 0; level < 220; level += 7) {
        (void)design.SpawnerStageUnit(level, LevelDesign::kStagesPerChapter);
    }
}

void ReadAsLocalisationTable(std::string_view text) {
    LocalizeManager manager;
    manager.localizeAsset = std::string(text);
    manager.LoadLocalizeText();
    // The selected locale is static and outlives this input; without the restore after the loop, a
    // later input would start from whatever locale this one tried last.
    const int saved = LocalizeManager::SelectedLocale_;
    for (const auto& [key, strings] : manager.localizeTable) {
        if (strings.size() > static_cast<size_t>(Locale::MAX)) {
            Fault("a localisation row kept more strings than there are locales");
        }
        // A row may hold fewer strings than there are locales, so GetString is also asked for
        // locales that its row lacks.
        for (int locale = 0; locale < static_cast<int>(Locale::MAX); locale += 3) {
            LocalizeManager::SelectedLocale_ = locale;
            (void)LocalizeComponent::ExpandMarkup(manager.GetString(key), "Nick");
        }
    }
    LocalizeManager::SelectedLocale_ = saved;
    (void)manager.GetString("no such key");
}

} // namespace

int TablesOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the sink that drops log text is installed on
    // the first input only.
    static bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto grid = CSVReader::SplitCsvGrid(text);
    // An empty grid has no front row to compare. With no newline, find gives npos and substr keeps
    // the whole text.
    if (!grid.empty() && CSVReader::SplitCsvLine(text.substr(0, text.find('\n'))) != grid.front()) {
        Fault("the first row of the grid differs from its line split alone");
    }
    ReadAsStageTable(text);
    ReadAsLocalisationTable(text);
    return 0;
}

} // namespace tv::fuzz
