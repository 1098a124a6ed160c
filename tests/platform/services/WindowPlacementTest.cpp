/*
 * Checks that a saved window placement loads back unchanged, and that a missing or damaged file
 * loads as nothing. Each test works in its own scratch folder, so no file carries over between
 * tests.
 */
#include "platform/prefs/WindowPlacement.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(WindowPlacement, SurvivesASaveAndLoadIncludingFullScreenAndPlacesLeftOfTheDisplay) {
    test::TempFolder dir;
    const auto file = dir / "profile/window.json";
    EXPECT_FALSE(LoadWindowPlacement(file)) << "no file yet";
    // The fresh scratch folder holds no profile folder yet, so saving has to create it. The
    // negative x must survive too.
    ASSERT_TRUE(SaveWindowPlacement(file, {-300, 40, 540, 960, true}));
    const auto back = LoadWindowPlacement(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, -300);
    EXPECT_EQ(back->y, 40);
    EXPECT_EQ(back->width, 540);
    EXPECT_EQ(back->height, 960);
    EXPECT_TRUE(back->fullscreen);
}

TEST(WindowPlacement, ADamagedFileOpensTheWindowAtItsDefault) {
    test::TempFolder dir;
    const auto file = dir / "window.json";
    for (const char* text : {
             "",
             "not json",
             "[1, 2, 3, 4]",
             R"({"x": 0, "y": 0, "width": 0, "height": 960})",
             R"({"x": 0, "y": 0, "width": 540, "height": 99999999})",
             R"({"x": "left", "y": 0, "width": 540, "height": 960})",
             R"({"x": 0, "y": 0, "width": 540.5, "height": 960})",
             R"({"x": 0, "width": 540, "height": 960})",
         }) {
        // WriteAll truncates the file, so each text is loaded on its own with nothing left from
        // the one before.
        test::WriteAll(file, text);
        EXPECT_FALSE(LoadWindowPlacement(file)) << text;
    }
    // A flag of the wrong kind is read as windowed rather than losing the place.
    test::WriteAll(file, R"({"x": 5, "y": 6, "width": 540, "height": 960, "fullscreen": "yes"})");
    const auto placement = LoadWindowPlacement(file);
    ASSERT_TRUE(placement);
    // Only the flag falls back to false; x is still read as 5.
    EXPECT_FALSE(placement->fullscreen);
    EXPECT_EQ(placement->x, 5);
}

} // namespace
} // namespace tv
