// The desktop run loop: a portrait window that shows the scene and feeds it pointer and key input.
#pragma once

#include "platform/core/Scene.h"
#include "platform/sdl/SceneRenderer.h"

#include <functional>
#include <string>

namespace tv::sdl {

// How the window opens and runs.
struct WindowOptions {
    std::string title = "Turrevane";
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
};

// Opens the window, runs the scene until it closes, and returns 0, or 1 when no window could be made.
// Minimising or restoring the window pauses or resumes the app; losing focus reports it.
int RunWindow(Scene& scene, const WindowOptions& options = {});

} // namespace tv::sdl
