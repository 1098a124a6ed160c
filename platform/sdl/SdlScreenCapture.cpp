/*
 * Copies an SDL renderer's current output into an RGB image, returning an empty one after logging
 * when a step fails.
 */
#include "platform/sdl/SdlScreenCapture.h"

#include "platform/core/Log.h"

#include <cstddef>
#include <string>

namespace tv::sdl {

RgbImage ReadRendererPixels(SDL_Renderer* renderer) {
    if (!renderer) {
        Log::Info("Screen capture: no renderer, so no frame is available; the image is empty");
        return {};
    }
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        Log::Error(std::string("Screen capture: no output size: ") + SDL_GetError());
        return {};
    }
    RgbImage image;
    image.width = width;
    image.height = height;
    // Three bytes per pixel with no padding between rows, matching the pitch of width * 3 passed
    // below; 1080 x 1920 takes 6,220,800 bytes. Widening to size_t first keeps large sizes from
    // overflowing int.
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const SDL_Rect whole{0, 0, width, height};
    if (SDL_RenderReadPixels(renderer, &whole, SDL_PIXELFORMAT_RGB24, image.pixels.data(), width * 3) != 0) {
        Log::Error(std::string("Screen capture: frame not read: ") + SDL_GetError());
        return {};
    }
    Log::Info("Screen capture: " + std::to_string(width) + " x " + std::to_string(height));
    return image;
}

} // namespace tv::sdl
