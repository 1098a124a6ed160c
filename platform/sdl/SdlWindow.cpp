#include "platform/sdl/SdlWindow.h"

#include "platform/core/Log.h"
#include "platform/render/Screen.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlInput.h"

#include <SDL.h>
#include <algorithm>
#include <string>

namespace tv::sdl {

namespace {

int DefaultHeight() {
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 960;
    }
    return std::max(320, static_cast<int>(usable.h * 0.85f));
}

} // namespace

int RunWindow(Scene& scene, const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Window: SDL video not started: ") + SDL_GetError());
        return 1;
    }
    const int height = options.height > 0 ? options.height : DefaultHeight();
    const int width = std::max(180, height * 9 / 16);
    WindowHandle windowHandle(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, width, height,
                                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    SDL_Window* window = windowHandle.get();
    if (!window) {
        Log::Error(std::string("Window: not created: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return 1;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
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
        SceneRenderer draw(renderer, options.renderer);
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
        refreshSize();
        scene.SetRenderHook([&draw](Scene& s) { draw.Draw(s); });

        const Uint64 frequency = SDL_GetPerformanceFrequency();
        const double capPeriod = options.frameCap > 0 ? 1.0 / options.frameCap : 0.0;
        Uint64 last = SDL_GetPerformanceCounter();
        const Uint64 startedAt = last;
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
                if (auto input = pointer.Translate(e)) {
                    scene.input().Push(*input);
                }
            }
            if (!running) {
                break;
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            const double delta = static_cast<double>(now - last) / static_cast<double>(frequency);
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
            SDL_RenderPresent(renderer);
            if (options.shouldQuit && options.shouldQuit()) {
                running = false;
            }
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
                const double spent =
                    static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
                if (spent < period) {
                    SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
                }
            }
        }
        scene.SetRenderHook({});
    }
    // Renderer before window, both before the video subsystem stops.
    rendererHandle.reset();
    windowHandle.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}

} // namespace tv::sdl
