/*
 * Feeds hand-made frame readings to a DebugOverlay and checks the figures and text it derives from
 * them. Each test shows the overlay on a Scene first, which also switches the scene's profiling
 * on. Record then adds one frame to a bounded history, from which the rate and the worst frame
 * come. Time passes only through the recorded frame lengths, so no test has to wait.
 */
#include "app/DebugOverlay.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

DebugReadings Frame(double seconds) {
    DebugReadings r;
    r.frameSeconds = seconds;
    r.cost = {0.002, 0.001, 0.004};
    r.objects = 205;
    r.bodies = 11;
    r.state = "GAME";
    r.requestsInFlight = 1;
    r.lastReplySeconds = 0.0031;
    return r;
}

TEST(DebugOverlay, ShowingTurnsTheScenesMeasuringOnAndHidingForgetsTheHistory) {
    Scene scene;
    DebugOverlay overlay;
    overlay.Toggle(scene);
    EXPECT_TRUE(overlay.visible());
    EXPECT_TRUE(scene.profiling());
    overlay.Record(Frame(1.0 / 60.0));
    overlay.Toggle(scene);
    EXPECT_FALSE(scene.profiling());
    EXPECT_EQ(overlay.historySize(), 0u);
    EXPECT_TRUE(overlay.lines().empty());
}

TEST(DebugOverlay, KeepsTheLastFramesAndCountsTheNewestSecond) {
    Scene scene;
    DebugOverlay overlay;
    overlay.SetVisible(scene, true);
    for (int i = 0; i < 300; ++i) {
        overlay.Record(Frame(1.0 / 60.0));
    }
    EXPECT_EQ(overlay.historySize(), DebugOverlay::kHistory);
    // A slow patch: the rate follows the newest second only, the worst frame the whole graph.
    overlay.Record(Frame(0.1));
    // These 45 frames last 1.5 s, which pushes the 0.1 s frame out of the newest second but not
    // out of the history, where it sits 46 places from the end.
    for (int i = 0; i < 45; ++i) {
        overlay.Record(Frame(1.0 / 30.0));
    }
    EXPECT_NEAR(overlay.fps(), 30.0, 0.5);
    EXPECT_DOUBLE_EQ(overlay.worstFrame(), 0.1);
    EXPECT_DOUBLE_EQ(overlay.historyAt(DebugOverlay::kHistory - 1).frameSeconds, 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(overlay.historyAt(DebugOverlay::kHistory - 46).frameSeconds, 0.1);
}

TEST(DebugOverlay, TextShowsEveryFigureAndRefreshesFourTimesASecond) {
    Scene scene;
    DebugOverlay overlay;
    overlay.SetVisible(scene, true);
    DebugReadings first = Frame(1.0 / 60.0);
    // A negative reply time stands for no reply so far, and the text says so instead of printing a
    // number.
    first.lastReplySeconds = -1.0;
    first.requestsInFlight = 0;
    overlay.Record(first);
    ASSERT_EQ(overlay.lines().size(), 4u);
    EXPECT_EQ(overlay.lines()[0], "60 fps   frame 16.7 ms   worst 16.7 ms");
    EXPECT_EQ(overlay.lines()[1], "logic 2.000   physics 1.000   drawing 4.000 ms");
    EXPECT_EQ(overlay.lines()[2], "objects 205   bodies 11   state GAME");
    EXPECT_EQ(overlay.lines()[3], "requests 0 in flight   no reply yet");

    // The text holds still between refreshes, then shows the newest figures.
    for (int i = 0; i < 10; ++i) {
        overlay.Record(Frame(1.0 / 60.0));
    }
    EXPECT_EQ(overlay.lines()[3], "requests 0 in flight   no reply yet");
    // Ten frames of 1/60 s make 0.17 s, short of the quarter second between refreshes; these ten
    // more bring it to 0.33 s.
    for (int i = 0; i < 10; ++i) {
        overlay.Record(Frame(1.0 / 60.0));
    }
    EXPECT_EQ(overlay.lines()[3], "requests 1 in flight   last reply 3.1 ms");

    overlay.AddDrawing(0.010);
    EXPECT_DOUBLE_EQ(overlay.newest().cost.drawing, 0.014);
}

} // namespace
} // namespace tv
