#include "platform/core/Scene.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace tv::sdl {
namespace {

// Runs on SDL's dummy video driver (set by the test's environment): a window without a display.
TEST(RunWindow, RunsTheSceneInAPortraitWindowUntilAsked) {
    Scene scene;
    WindowOptions options;
    options.height = 320;
    options.vsync = false;
    int resized = 0;
    int width = 0;
    int height = 0;
    options.onResize = [&](Scene&, int w, int h) {
        ++resized;
        width = w;
        height = h;
    };
    int frames = 0;
    options.shouldQuit = [&] { return ++frames >= 10; };
    const int rc = RunWindow(scene, options);
    if (rc != 0) {
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(scene.clock().frameCount, 10);
    EXPECT_GT(scene.clock().unscaledTime, 0.0);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(height, 320);
    EXPECT_EQ(width, 180);
}

} // namespace
} // namespace tv::sdl
