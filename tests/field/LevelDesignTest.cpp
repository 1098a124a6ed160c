/*
 * Checks how a comma-separated stage table is spread over the stage settings of chapters, and how
 * a level number leads back to those settings. A load test first sizes the chapter and stage
 * lists, then puts a table into localizeAsset and lets LoadTable run, since a column whose chapter
 * has no entry ends the load. The results are read back through CHAPTER_INFO, where column c
 * belongs to entry c. Generated tables carry their row and chapter in each number, so a misplaced
 * cell shows at once. The last test puts the shipped asset through the same loader and checks its
 * ranges.
 */
#include "field/LevelDesign.h"

#include "platform/core/Scene.h"
#include "services/CSVReader.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tv {
namespace {

// These rows hold 0 or 1 because a bool cell reads as true for "1" alone: a number such as 328
// would load without complaint and come out false.
bool IsBoolRow(int r) {
    return r == 28 || r == 29 || r == 30;
}

// A table of 39 rows where chapter c holds c * 100 + r in row r (bool rows: c is odd).
std::string MakeTable(int columns, int rows = LevelDesign::kTableRows) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        // The row's name takes column 0, which puts chapter c in column c. With two chapters, row
        // 1 reads row1,101,201 and row 28 reads row28,1,0.
        text += "row" + std::to_string(r);
        for (int c = 1; c <= columns; ++c) {
            text += "," + std::to_string(IsBoolRow(r) ? c % 2 : c * 100 + r);
        }
        // The last row ends this way too, so the loader must not take the final line end for a
        // further, empty row.
        text += "\r\n";
    }
    return text;
}

// The values the scene holds before a load. Distance 40 differs from every generated cell of its
// row (101, 201 and so on), so an untouched field can be told from a loaded one.
STAGE_UNIT SceneUnit() {
    STAGE_UNIT unit;
    unit.SnakeSpeed = 1.5f;
    unit.Distance = 40.0f;
    unit.BarPercent = 30;
    return unit;
}

// Must run before LoadTable, which needs an entry for each chapter column. Entries count from 0
// while columns start at chapter 1, so 20 columns need 21 chapters.
void SizeTables(LevelDesign& design, int chapters) {
    design.CHAPTER_INFO.assign(static_cast<size_t>(chapters), {});
    for (auto& chapter : design.CHAPTER_INFO) {
        chapter.LEVEL_INFO.assign(10, STAGE_INFO{"", SceneUnit()});
    }
    design.STAGE_INFO.assign(20, STAGE_INFO{"", SceneUnit()});
}

TEST(LevelDesign, FiveColumnsFillChaptersOneToFiveInEveryStage) {
    LevelDesign design;
    SizeTables(design, 21);
    design.localizeAsset = MakeTable(5);
    ASSERT_TRUE(design.LoadTable());

    for (int c = 1; c <= 5; ++c) {
        const auto& stages = design.CHAPTER_INFO[static_cast<size_t>(c)].LEVEL_INFO;
        const STAGE_UNIT& u = stages[0].STAGE_UNIT;
        // The number tells which row a field came from: for chapter 3, 300 is row 0, 301 is row 1,
        // 308 is row 8 and 338 is row 38, the last.
        EXPECT_FLOAT_EQ(u.SnakeSpeed, c * 100.0f);
        EXPECT_FLOAT_EQ(u.Distance, c * 100.0f + 1);
        EXPECT_EQ(u.BlockMinSpawnDist, c * 100 + 8);
        EXPECT_EQ(u.DefenceBarrier, c % 2 == 1);
        EXPECT_EQ(u.maxSpawnWallCount, c * 100 + 38);
        EXPECT_EQ(u.BarPercent, 30) << "fields without a row keep the scene's value";
        EXPECT_EQ(stages[9].STAGE_UNIT, u) << "stages 0 and 9 of a chapter are alike";
    }
    // The entries on either side of the five filled ones, 0 and 6, must still hold the scene's
    // values.
    EXPECT_EQ(design.CHAPTER_INFO[0].LEVEL_INFO[3].STAGE_UNIT, SceneUnit());
    EXPECT_EQ(design.CHAPTER_INFO[6].LEVEL_INFO[3].STAGE_UNIT, SceneUnit());
}

// SetValue returns whether it accepted the cell; a refused cell must leave the field as it was.
TEST(LevelDesign, CellConversionsByFieldType) {
    bool flag = true;
    EXPECT_TRUE(LevelDesign::SetValue(flag, "1"));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(LevelDesign::SetValue(flag, "0"));
    EXPECT_FALSE(flag);
    // Set back to true first, so the next check proves that "2" writes false and does not merely
    // leave the flag alone.
    flag = true;
    EXPECT_TRUE(LevelDesign::SetValue(flag, "2"));
    EXPECT_FALSE(flag);

    float f = 9.0f;
    EXPECT_TRUE(LevelDesign::SetValue(f, "2.75"));
    EXPECT_FLOAT_EQ(f, 2.75f);
    EXPECT_FALSE(LevelDesign::SetValue(f, "2,75")) << "the decimal separator is a point";
    EXPECT_FALSE(LevelDesign::SetValue(f, ""));
    EXPECT_FALSE(LevelDesign::SetValue(f, "nan")) << "a stage cannot run at a value that is no number";
    EXPECT_FALSE(LevelDesign::SetValue(f, "-inf"));
    // Still 2.75 after four refused cells in a row.
    EXPECT_FLOAT_EQ(f, 2.75f);

    int32_t i = 4;
    EXPECT_FALSE(LevelDesign::SetValue(i, "1.5"));
    // Too large for 32 bits, whose highest signed value is 2147483647; it must be refused, not
    // wrapped.
    EXPECT_FALSE(LevelDesign::SetValue(i, "99999999999"));
    EXPECT_TRUE(LevelDesign::SetValue(i, "-12"));
    EXPECT_EQ(i, -12);
}

// Shows the order of the load: row by row, and chapter by chapter within a row. Row 0 is complete,
// row 1 has reached chapter 1, and the empty cell stops it before chapters 2 and 3.
TEST(LevelDesign, ABadCellEndsTheLoadAndKeepsWhatCameBefore) {
    LevelDesign design;
    SizeTables(design, 21);
    std::string table = MakeTable(3);
    // Row 1 (Distance), chapter 2 becomes empty.
    size_t row1 = table.find("row1,");
    // Finds the second comma of the row, the one before chapter 2. In row1,101,201,301 the three
    // characters after it are 201, and taking them out leaves row1,101,,301.
    size_t cell = table.find(',', table.find(',', row1) + 1);
    table.replace(cell + 1, 3, "");
    design.localizeAsset = table;
    EXPECT_FALSE(design.LoadTable());
    EXPECT_FLOAT_EQ(design.CHAPTER_INFO[3].LEVEL_INFO[0].STAGE_UNIT.SnakeSpeed, 300.0f);
    EXPECT_FLOAT_EQ(design.CHAPTER_INFO[1].LEVEL_INFO[0].STAGE_UNIT.Distance, 101.0f);
    EXPECT_FLOAT_EQ(design.CHAPTER_INFO[2].LEVEL_INFO[0].STAGE_UNIT.Distance, 40.0f);
    EXPECT_FLOAT_EQ(design.CHAPTER_INFO[3].LEVEL_INFO[0].STAGE_UNIT.Distance, 40.0f);
}

TEST(LevelDesign, AColumnWithoutAChapterEndsTheLoad) {
    LevelDesign design;
    // Three entries are chapters 0 to 2, so the column of chapter 3 has no place. The load stops
    // within row 0: SnakeSpeed has reached chapter 2, but row 1 is never begun and Distance stays
    // at 40.
    SizeTables(design, 3);
    design.localizeAsset = MakeTable(5);
    EXPECT_FALSE(design.LoadTable());
    EXPECT_FLOAT_EQ(design.CHAPTER_INFO[2].LEVEL_INFO[0].STAGE_UNIT.SnakeSpeed, 200.0f);
    EXPECT_FLOAT_EQ(design.CHAPTER_INFO[2].LEVEL_INFO[0].STAGE_UNIT.Distance, 40.0f);
}

TEST(LevelDesign, DebugModeSkipsTheAssetAndSpawnersReadTheChapterEntry) {
    LevelDesign design;
    SizeTables(design, 21);
    design.isDebug = true;
    design.localizeAsset = MakeTable(5);
    // At ten stages a chapter, level 134 belongs to chapter 13 and reads this entry; level 250
    // would be chapter 25, past the 20 entries, and reads entry 19.
    design.STAGE_INFO[13].STAGE_UNIT.SnakeSpeed = 7.0f;
    design.STAGE_INFO[19].STAGE_UNIT.SnakeSpeed = 9.0f;
    EXPECT_TRUE(design.LoadTable());
    EXPECT_EQ(design.CHAPTER_INFO[1].LEVEL_INFO[0].STAGE_UNIT, SceneUnit());
    EXPECT_FLOAT_EQ(design.SpawnerStageUnit(134, 10).SnakeSpeed, 7.0f);
    EXPECT_FLOAT_EQ(design.SpawnerStageUnit(250, 10).SnakeSpeed, 9.0f) << "spawners cap the chapter at 19";
}

TEST(LevelDesign, StageLookupSplitsTheLevelIntoChapterAndStage) {
    EXPECT_EQ(LevelDesign::ChapterOf(25, 10), 2);
    EXPECT_EQ(LevelDesign::StageOf(25, 10), 5);
    EXPECT_EQ(LevelDesign::ChapterOf(7, 10), 0);
    EXPECT_EQ(LevelDesign::StageOf(7, 10), 7);
    EXPECT_EQ(LevelDesign::StageOf(199, 10), 9);
    // A chapter size of 0 gives chapter 0 instead of a division by zero.
    EXPECT_EQ(LevelDesign::ChapterOf(55, 0), 0);

    LevelDesign design;
    SizeTables(design, 21);
    design.localizeAsset = MakeTable(20);
    ASSERT_TRUE(design.LoadTable());
    EXPECT_FLOAT_EQ(design.SpawnerStageUnit(25, 10).SnakeSpeed, 200.0f);
    design.STAGE_INFO[9].STAGE_UNIT.Distance = 99.0f;
    EXPECT_FLOAT_EQ(design.ChapterStageUnit(12).Distance, 99.0f) << "speed and length cap at entry 9";
}

TEST(LevelDesign, LoadsWhenTheSceneActivatesIt) {
    Scene scene;
    GameObject* holder = scene.CreateGameObject("LevelDesign");
    // The component is added to an inactive object so that it does not wake yet; the lists and the
    // text can then be set before SetActive(true) triggers the load.
    holder->SetActive(false);
    auto* design = holder->AddComponent<LevelDesign>();
    SizeTables(*design, 21);
    design->localizeAsset = MakeTable(2);
    EXPECT_EQ(LevelDesign::Instance(), nullptr);
    holder->SetActive(true);
    EXPECT_EQ(LevelDesign::Instance(), design);
    EXPECT_FLOAT_EQ(design->CHAPTER_INFO[2].LEVEL_INFO[4].STAGE_UNIT.SnakeSpeed, 200.0f);
}

// Binary mode keeps the CR LF pairs, which text mode would shorten to LF on Windows. A file that
// cannot be opened gives an empty string, so the caller checks for that first.
std::string ReadAsset(const std::string& name) {
    std::ifstream in(std::string(TURREVANE_ASSETS_DIR) + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The shipped table: every row, every chapter column, CR LF throughout, and consistent ranges.
TEST(StageTableAsset, IsCompleteAndConsistent) {
    const std::string text = ReadAsset("stage_table.csv");
    ASSERT_FALSE(text.empty());
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1)) {
        // The test for lf > 0 comes first so that a line feed at byte 0 does not read before the
        // start of the text.
        ASSERT_TRUE(lf > 0 && text[lf - 1] == '\r') << "line end at byte " << lf;
    }
    const auto grid = CSVReader::SplitCsvGrid(text);
    ASSERT_EQ(grid.size(), 39u);
    for (const auto& row : grid) {
        // One name plus 20 chapter columns.
        EXPECT_EQ(row.size(), 21u) << row[0];
    }

    LevelDesign design;
    SizeTables(design, 21);
    design.localizeAsset = text;
    ASSERT_TRUE(design.LoadTable());
    // Starting from 0 also rules out negative values in chapter 1; after that a chapter may equal
    // the one before but not fall below it.
    float previousSpeed = 0.0f;
    float previousDistance = 0.0f;
    for (int c = 1; c <= 20; ++c) {
        const STAGE_UNIT& u = design.CHAPTER_INFO[static_cast<size_t>(c)].LEVEL_INFO[0].STAGE_UNIT;
        SCOPED_TRACE("chapter " + std::to_string(c));
        EXPECT_GE(u.SnakeSpeed, previousSpeed);
        EXPECT_GE(u.Distance, previousDistance);
        previousSpeed = u.SnakeSpeed;
        previousDistance = u.Distance;
        EXPECT_GT(u.BlockMinSpawnTime, 0.0f);
        EXPECT_LE(u.BlockMinSpawnTime, u.BlockMaxSpawnTime);
        EXPECT_LE(u.BarrierMinSpawnTime, u.BarrierMaxSpawnTime);
        EXPECT_LE(u.RockMinSpawnTime, u.RockMaxSpawnTime);
        EXPECT_LE(u.moveObjMinSpeed, u.moveObjMaxSpeed);
        EXPECT_LT(u.minSpawnWallLength, u.maxSpawnWallLength) << "the upper bound is exclusive";
        EXPECT_LT(u.minSpawnWallCount, u.maxSpawnWallCount);
        EXPECT_GT(u.BlockMinSpawnDist, 0);
        EXPECT_LE(u.FoodTimeBetweenFoodSpawn, u.FoodLimitedTime);
        EXPECT_LE(u.StarTimeBetweenFoodSpawn, u.StarLimitedTime);
        for (int percent : {u.FoodAppearanceFrequency, u.StarAppearanceFrequency, u.GodAppearanceFrequency,
                            u.FireAppearanceFrequency, u.BoosterPercent, u.BoxPercent}) {
            EXPECT_GE(percent, 0);
            EXPECT_LE(percent, 100);
        }
        EXPECT_GE(u.barrierCreatePercent, 0.0f);
        EXPECT_LE(u.barrierCreatePercent, 100.0f);
    }
}

} // namespace
} // namespace tv
