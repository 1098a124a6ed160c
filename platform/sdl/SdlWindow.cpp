/*
 * Runs a scene in a desktop window from start to close. RunWindow brings up SDL video, then the
 * window, then a renderer, and installs the clipboard, screen capture and render hook that depend
 * on them. Each pass of its loop drains the events, ticks the scene, adds the overlay, presents
 * and waits out the rest of the frame period. Teardown goes in the reverse order, since each piece
 * uses the one made before it. The small helpers choose the window's size and decide whether a
 * stored position can still be used.
 */
#include "platform/sdl/SdlWindow.h"

#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlScreenCapture.h"
#include "platform/services/Services.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace tv::sdl {

namespace {

// Takes 85% of the first display's usable height, but at least 320: 1040 gives 884. Falls back to
// 960 when the bounds cannot be read.
int DefaultHeight() {
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 960;
    }
    return std::max(320, static_cast<int>(usable.h * 0.85f));
}

// The smallest window, itself 9:16. The limits apply to stored sizes here and to later resizing
// through SDL.
constexpr int kMinWidth = 180;
constexpr int kMinHeight = 320;

// A stored place is used only when enough of the window's top lands on a display to grab it.
bool OnSomeDisplay(const WindowPlacement& p) {
    // Only the top 48 rows count, and a single display must show at least 96 x 24 of them. On one
    // 1920-wide display, a 540-wide window at x = 1800 still shows 120 columns and passes; at x =
    // 1850 it shows 70 and fails.
    const SDL_Rect top{p.x, p.y, p.width, std::min(p.height, 48)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect usable{};
        SDL_Rect overlap{};
        if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && SDL_IntersectRect(&top, &usable, &overlap) &&
            overlap.w >= std::min(p.width, 96) && overlap.h >= std::min(p.height, 24)) {
            return true;
        }
    }
    return false;
}

} // namespace

// mods is a bit mask that may hold other keys and locks too, so Alt is tested by its bits, left or
// right, and not by equality.
bool IsFullscreenToggle(SDL_Keycode key, Uint16 mods) {
    return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mods & KMOD_ALT) != 0);
}

// Blocks until the window closes. Returns 1 when video, window or renderer cannot be brought up,
// and 0 after a normal run; each path after a successful start also stops the subsystems again.
int RunWindow(Scene& scene, const WindowOptions& options) {
    // Asks for linear filtering. SDL reads this hint when a texture is created, so it has to come
    // before any texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // When drawing falls back to SDL's software renderer, its frames go to the window as they are
    // rather than through a GL texture: on a machine without a GPU that GL is itself software and
    // cost a quarter of each frame. The accelerated renderer does not use this framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Lets the click that focuses the window also arrive as a press, instead of being swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Window: SDL video not started: ") + SDL_GetError());
        return 1;
    }
    int height = options.height > 0 ? options.height : DefaultHeight();
    // Keeps a 9:16 shape by integer division: a height of 960 gives a width of 540.
    int width = std::max(kMinWidth, height * 9 / 16);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (options.placement) {
        const WindowPlacement& p = *options.placement;
        // The stored size is kept even when the stored position is rejected; the window then opens
        // centred at that size.
        width = std::max(kMinWidth, p.width);
        height = std::max(kMinHeight, p.height);
        if (OnSomeDisplay({p.x, p.y, width, height, false})) {
            x = p.x;
            y = p.y;
        }
    }
    WindowHandle windowHandle(SDL_CreateWindow(options.title.c_str(), x, y, width, height,
                                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    SDL_Window* window = windowHandle.get();
    if (!window) {
        Log::Error(std::string("Window: not created: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
    if (options.icon && options.icon->width > 0) {
        // The surface borrows these pixels without copying or changing them; SDL's signature
        // merely lacks const. SDL keeps its own copy of the icon, so the surface can go at once.
        auto* pixels = const_cast<uint8_t*>(options.icon->rgba.data());
        if (SurfaceHandle icon{
                SDL_CreateRGBSurfaceWithFormatFrom(pixels, options.icon->width, options.icon->height, 32,
                                                   options.icon->width * 4, SDL_PIXELFORMAT_RGBA32)}) {
            SDL_SetWindowIcon(window, icon.get());
        }
    }
    // The windowed place, kept while full screen so leaving it (or the next start) returns there.
    WindowPlacement windowed{0, 0, width, height, false};
    // Reads the real position back, as x and y may still hold the centring constant rather than
    // coordinates.
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    bool fullscreen = false;
    auto setFullscreen = [&](bool on) {
        // The flag below changes only after SDL agrees, so a refused switch leaves it matching the
        // window.
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Error(std::string("Window: full screen not switched: ") + SDL_GetError());
            return;
        }
        fullscreen = on;
        Log::Info(on ? "Window: full screen" : "Window: windowed");
    };
    // Records the place only in the plain windowed state. Full-screen, maximised or minimised
    // bounds would otherwise overwrite the place to return to.
    auto noteWindowed = [&]() {
        const Uint32 state = SDL_GetWindowFlags(window);
        if (!fullscreen &&
            (state & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) == 0) {
            SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
            SDL_GetWindowSize(window, &windowed.width, &windowed.height);
        }
    };
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    RendererHandle rendererHandle(SDL_CreateRenderer(window, -1, flags));
    if (!rendererHandle) {
        Log::Info(std::string("Window: no accelerated renderer (") + SDL_GetError() +
                  "), drawing in software");
        rendererHandle.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    }
    SDL_Renderer* renderer = rendererHandle.get();
    if (!renderer) {
        Log::Error(std::string("Window: no renderer: ") + SDL_GetError());
        // Destroyed by hand, since the handle would otherwise outlive the video subsystem stopped
        // on the next line.
        windowHandle.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // The software renderer accepts the vsync flag without waiting for the display.
    const bool software =
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::string(info.name ? info.name : "") == "software";
    const bool vsynced = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !software;
    Log::Info(std::string("Window: ") + std::to_string(width) + "x" + std::to_string(height) + ", renderer " +
              (info.name ? info.name : "?") + (vsynced ? ", vsync" : ", frame cap"));

    {
        // The inner scope ends this SceneRenderer before the SDL renderer it was given is
        // destroyed.
        SceneRenderer draw(renderer, options.renderer);
        // While the window is up, copies reach the system clipboard and captures read its renderer.
        auto capture = std::make_shared<RendererScreenCapture>(renderer);
        Services::SetClipboard(std::make_shared<SdlClipboard>());
        Services::SetScreenCapture(capture);
        PointerTranslator pointer;
        int drawW = 0;
        int drawH = 0;
        auto refreshSize = [&]() {
            int ww = 0;
            int wh = 0;
            int dw = 0;
            int dh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GetRendererOutputSize(renderer, &dw, &dh);
            // Updated on every call, because the window size can change while the pixel size stays
            // the same. The scene side hears only of pixel changes; drawW and drawH start at 0, so
            // the first real size is reported.
            pointer.SetSizes(ww, wh, dw, dh);
            if (dw != drawW || dh != drawH) {
                drawW = dw;
                drawH = dh;
                Screen::SetResolution(dw, dh);
                if (options.onResize) {
                    options.onResize(scene, dw, dh);
                }
            }
        };
        // Switched after the windowed place was noted and before the first refreshSize, so leaving
        // full screen has a place to return to.
        if (options.placement && options.placement->fullscreen) {
            setFullscreen(true);
        }
        refreshSize();
        // The hook holds draw by reference, so it has to be cleared before this scope ends.
        scene.SetRenderHook([&draw](Scene& s) { draw.Draw(s); });

        const Uint64 frequency = SDL_GetPerformanceFrequency();
        // A cap of 60 gives a period of about 16.7 ms; zero or less means no cap.
        const double capPeriod = options.frameCap > 0 ? 1.0 / options.frameCap : 0.0;
        Uint64 last = SDL_GetPerformanceCounter();
        const Uint64 startedAt = last;
        long framesShown = 0;
        bool running = true;
        bool minimised = false;
        bool focused = true;
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) {
                    running = false;
                } else if (e.type == SDL_WINDOWEVENT) {
                    switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // Minimising and hiding can both be reported for one change; the flag
                        // makes the scene pause once.
                        if (!minimised) {
                            minimised = true;
                            scene.SetApplicationPaused(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (minimised) {
                            minimised = false;
                            scene.SetApplicationPaused(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (focused) {
                            focused = false;
                            scene.SetApplicationFocus(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!focused) {
                            focused = true;
                            scene.SetApplicationFocus(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        refreshSize();
                        noteWindowed();
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        noteWindowed();
                        break;
                    default:
                        break;
                    }
                } else if (e.type == SDL_APP_WILLENTERBACKGROUND && !minimised) {
                    minimised = true;
                    scene.SetApplicationPaused(true);
                } else if (e.type == SDL_APP_DIDENTERFOREGROUND && minimised) {
                    minimised = false;
                    scene.SetApplicationPaused(false);
                }
                if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
                    const SDL_Keycode key = e.key.keysym.sym;
                    const Uint16 mods = e.key.keysym.mod;
                    // Full-screen keys come first, then the caller's handler, then the pointer
                    // translator. A key taken early goes no further, so Alt+Enter does not also
                    // type a newline.
                    if (IsFullscreenToggle(key, mods)) {
                        setFullscreen(!fullscreen);
                        continue;
                    }
                    if (options.onKeyDown && options.onKeyDown(key, mods)) {
                        continue;
                    }
                }
                // Window events reach this point too, which lets the translator release a held
                // press when focus is lost.
                if (auto input = pointer.Translate(e)) {
                    scene.input().Push(*input);
                }
            }
            if (!running) {
                break;
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            const double delta = static_cast<double>(now - last) / static_cast<double>(frequency);
            // Advanced even while minimised, so the time spent paused does not arrive as one huge
            // delta on return.
            last = now;
            if (minimised) {
                // A paused app runs no frames, as on a phone in the background.
                SDL_Delay(50);
                continue;
            }
            if (options.beforeFrame) {
                options.beforeFrame();
            }
            // The scene's fixed steps run from its own accumulator, so physics keeps its step
            // whatever the refresh rate; a long stall is clamped by the scene's maximum frame time.
            scene.Tick(static_cast<float>(delta));
            ++framesShown;
            if (options.drawOverlay) {
                // Drawn after the tick and before the present, so it belongs to the same frame.
                options.drawOverlay(draw, delta);
            }
            SDL_RenderPresent(renderer);
            if (options.shouldQuit && options.shouldQuit()) {
                running = false;
            }
            // Counts wall time from the start of the loop, pauses included, and is tested only
            // after a frame was presented.
            if (options.seconds > 0.0 && static_cast<double>(SDL_GetPerformanceCounter() - startedAt) /
                                                 static_cast<double>(frequency) >=
                                             options.seconds) {
                running = false;
            }
            // A display may accept vsync and still not wait (no monitor, some compositors), so
            // even with vsync a frame is held to half the cap period: high refresh rates keep their
            // pace and a loop that does not wait cannot spin.
            const double period = vsynced ? capPeriod * 0.5 : capPeriod;
            if (period > 0.0) {
                // Time used since this pass read the clock, including any wait inside the present.
                // At a cap of 60 without vsync, a 6 ms frame sleeps 10 ms, the fraction being
                // dropped; with vsync the period is 8.3 ms, so a present that waited 16 ms adds no
                // sleep.
                const double spent =
                    static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
                if (spent < period) {
                    SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
                }
            }
        }
        scene.SetRenderHook({});
        // Someone may still hold the shared capture; once detached it returns empty images instead
        // of reading a destroyed renderer.
        capture->Detach();
        Services::SetScreenCapture(nullptr);
        Services::SetClipboard(nullptr);
        const double ran =
            static_cast<double>(SDL_GetPerformanceCounter() - startedAt) / static_cast<double>(frequency);
        if (ran > 0.0) {
            char line[96];
            std::snprintf(line, sizeof line, "Window: %ld frames in %.1f s, %.1f frames per second",
                          framesShown, ran, static_cast<double>(framesShown) / ran);
            Log::Info(line);
        }
    }
    if (options.onPlacement) {
        // Needs the window alive, so it runs before the handles are reset. After a full-screen
        // exit it changes nothing, and the caller gets the earlier windowed place with the
        // full-screen flag set beside it.
        noteWindowed();
        WindowPlacement left = windowed;
        left.fullscreen = fullscreen;
        options.onPlacement(left);
    }
    // Renderer before window, both before the video subsystem stops.
    rendererHandle.reset();
    windowHandle.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}

} // namespace tv::sdl
