/*
 * Runs the whole window loop over a scene and watches it through the option callbacks: resizing,
 * key presses, overlay drawing, placement and the question whether to quit. RunWindow returns only
 * when shouldQuit says so, so each test counts frames there and checks the results afterwards. A
 * non-zero return code means that no window could be run, and the test is skipped.
 */
#include "platform/core/Scene.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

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
    // Asked once per frame: the tenth call returns true, which makes exactly ten frames.
    options.shouldQuit = [&] { return ++frames >= 10; };
    const int rc = RunWindow(scene, options);
    if (rc != 0) {
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(scene.clock().frameCount, 10);
    EXPECT_GT(scene.clock().unscaledTime, 0.0);
    // The starting size is reported once, although nothing resizes the window.
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(height, 320);
    // No width is set, so it follows from the height at 9:16: 320 * 9 / 16 = 180.
    EXPECT_EQ(width, 180);
}

TEST(RunWindow, KeysSwitchFullScreenReachTheAppAndThePlacementComesBack) {
    Scene scene;
    WindowOptions options;
    options.vsync = false;
    options.placement = WindowPlacement{40, 50, 200, 356, false};
    std::vector<SDL_Keycode> keys;
    options.onKeyDown = [&](SDL_Keycode key, Uint16) {
        keys.push_back(key);
        // True tells the window that the app has used the key.
        return key == SDLK_F3;
    };
    int overlays = 0;
    options.drawOverlay = [&](SceneRenderer&, double seconds) {
        EXPECT_GE(seconds, 0.0);
        ++overlays;
    };
    std::optional<WindowPlacement> left;
    options.onPlacement = [&](const WindowPlacement& p) { left = p; };
    auto press = [](SDL_Keycode key, Uint16 mods) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mods;
        // SDL copies the event into its queue, so a local one will do.
        SDL_PushEvent(&e);
    };
    int frames = 0;
    options.beforeFrame = [&] {
        // This counter is advanced by shouldQuit below. F11 goes in at an earlier frame than the
        // two Alt+Enter presses, so the switches run full screen, windowed, full screen.
        if (frames == 1) {
            press(SDLK_F3, KMOD_NONE);
            press(SDLK_F11, KMOD_NONE);
        }
        if (frames == 3) {
            press(SDLK_RETURN, KMOD_LALT);
            press(SDLK_RETURN, KMOD_LALT);
        }
    };
    options.shouldQuit = [&] { return ++frames >= 6; };
    if (RunWindow(scene, options) != 0) {
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    // F11 and Alt+Enter are the window's own; every other key goes to the app first.
    EXPECT_EQ(keys, std::vector<SDL_Keycode>{SDLK_F3});
    EXPECT_EQ(overlays, 6);
    // Stays empty if onPlacement was never called.
    ASSERT_TRUE(left);
    // Three switches leave the window full screen, and the stored size is the windowed one.
    EXPECT_TRUE(left->fullscreen);
    EXPECT_EQ(left->width, 200);
    EXPECT_EQ(left->height, 356);
}

TEST(RunWindow, FullScreenKeysAreF11AndAltEnter) {
    struct Case {
        SDL_Keycode key;
        Uint16 mods;
        bool toggles;
    };
    // Either Alt key and either Enter key will do. Enter without Alt must not toggle, nor must Alt
    // with another key.
    for (const Case& c : {Case{SDLK_F11, KMOD_NONE, true}, Case{SDLK_RETURN, KMOD_RALT, true},
                          Case{SDLK_KP_ENTER, KMOD_LALT, true}, Case{SDLK_RETURN, KMOD_NONE, false},
                          Case{SDLK_RETURN, KMOD_CTRL, false}, Case{SDLK_F3, KMOD_ALT, false}}) {
        EXPECT_EQ(IsFullscreenToggle(c.key, c.mods), c.toggles) << c.key << " " << c.mods;
    }
}

} // namespace
} // namespace tv::sdl
