// The desktop run loop: a portrait window that shows the scene and feeds it pointer and key input.
#pragma once

#include "platform/core/Scene.h"
#include "platform/prefs/WindowPlacement.h"
#include "platform/sdl/SceneRenderer.h"

#include <SDL.h>
#include <functional>
#include <optional>
#include <string>

namespace tv::sdl {

// How the window opens and runs.
struct WindowOptions {
    std::string title = "Turrevane";
    // The window's icon for the task bar and the title; null keeps the system's.
    const PixelImage* icon = nullptr;
    // Window height in screen points; 0 picks 85 percent of the display's usable height. The width
    // follows at 9:16.
    int height = 0;
    bool vsync = true;
    // Frames per second to hold when the display gives no vsync.
    int frameCap = 60;
    // Stops after this many seconds of real time; 0 runs until the window closes or the game quits.
    double seconds = 0.0;
    SceneRendererDef renderer;
    // Called after the drawable size changes (and once at start), with the size in pixels; the app
    // re-fits the camera to the new shape here.
    std::function<void(Scene&, int width, int height)> onResize;
    // Called before every frame, before input is handed to the scene.
    std::function<void()> beforeFrame;
    // Checked after every frame; true ends the loop (the game's quit request).
    std::function<bool()> shouldQuit;
    // Where the window opens, as it was left last time; nothing, or a place on no display, opens it
    // centred at the default size.
    std::optional<WindowPlacement> placement;
    // Told where the window is when the loop ends, so the next start can open it there.
    std::function<void(const WindowPlacement&)> onPlacement;
    // Called for each key press (not its repeats) before the scene sees it; true keeps the key from
    // the scene. F11 and Alt+Enter never reach it: they switch full screen.
    std::function<bool(SDL_Keycode key, Uint16 mods)> onKeyDown;
    // Draws over each finished frame before it is shown, given the real seconds since the last frame.
    std::function<void(SceneRenderer&, double frameSeconds)> drawOverlay;
};

// Whether a key press is the full-screen switch: F11, or Enter with Alt.
bool IsFullscreenToggle(SDL_Keycode key, Uint16 mods);

// Opens the window, runs the scene until it closes, and returns 0, or 1 when no window could be made.
// Minimising or restoring the window pauses or resumes the app; losing focus reports it. F11 and
// Alt+Enter switch between the window and full screen on the window's display.
int RunWindow(Scene& scene, const WindowOptions& options = {});

} // namespace tv::sdl
