/*
 * The test builds a small install tree in a temporary folder and runs a table of searches over it,
 * comparing the folder found or, for a failed search, the error text.
 */
#include "platform/core/AssetPaths.h"

#include "platform/services/TestSupport.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

namespace fs = std::filesystem;

TEST(AssetPaths, FindsTheDataBesideTheProgramUnlessAFolderIsNamed) {
    test::TempFolder root;
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/turrevane");
    fs::create_directories(root / "mine");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "bare/bin");
    test::WriteAll(root / "usr/share/turrevane/stage_table.csv", "x");
    test::WriteAll(root / "mine/stage_table.csv", "x");

    struct Case {
        const char* what;
        fs::path exeDir;
        fs::path chosen;
        fs::path found;     // empty: the search fails
        const char* saying; // part of the error
    };
    // Beside the program means the share folder next to bin, so usr/bin leads to
    // usr/share/turrevane. A named folder that lacks stage_table.csv fails even though usr/bin
    // would have found the data: there is no fallback, and the error must contain the folder's
    // name, "empty".
    const Case cases[] = {
        {"beside the program", root / "usr/bin", {}, root / "usr/share/turrevane", ""},
        {"a named folder wins", root / "usr/bin", root / "mine", root / "mine", ""},
        {"a named folder without the data", root / "usr/bin", root / "empty", {}, "empty"},
        {"no data beside the program", root / "bare/bin", {}, {}, "--assets DIR"},
        {"no program folder", {}, {}, {}, "--assets DIR"},
    };
    for (const Case& c : cases) {
        std::string error;
        const fs::path found = FindAssetsDirFrom(c.exeDir, c.chosen, "stage_table.csv", error);
        EXPECT_EQ(found, c.found) << c.what;
        if (c.found.empty()) {
            EXPECT_NE(error.find(c.saying), std::string::npos) << c.what << ": " << error;
        }
    }
}

} // namespace
} // namespace tv
