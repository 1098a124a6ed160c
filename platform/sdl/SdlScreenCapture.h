// The screen-capture service over an SDL renderer: the window's or the off-screen one.
#pragma once

#include "platform/services/ScreenCaptureService.h"

#include <SDL.h>

namespace tv::sdl {

// Reads the renderer's whole output as RGB24 from (0, 0). An empty image, with a logged reason, when
// the renderer is missing or the read fails.
RgbImage ReadRendererPixels(SDL_Renderer* renderer);

// Captures through a renderer it does not own; the owner must outlive it or call Detach first.
class RendererScreenCapture final : public ScreenCaptureService {
public:
    explicit RendererScreenCapture(SDL_Renderer* renderer) : renderer_(renderer) {}
    RgbImage Capture() override { return ReadRendererPixels(renderer_); }
    void Detach() { renderer_ = nullptr; }

private:
    SDL_Renderer* renderer_;
};

} // namespace tv::sdl
