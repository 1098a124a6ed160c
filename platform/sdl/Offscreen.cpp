/*
 * Renders scenes into a memory surface that can be read back or saved. The constructor builds
 * surface, software renderer and SceneRenderer in that order, each needing the one before; when a
 * step fails the later handles stay null, and Draw and SavePng check for that.
 */
#include "platform/sdl/Offscreen.h"

#include "platform/core/Log.h"
#include "platform/render/Screen.h"

#include <SDL_image.h>
#include <algorithm>

namespace tv::sdl {

OffscreenRenderer::OffscreenRenderer(int width, int height, const SceneRendererDef& def)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface_) {
        Log::Error(std::string("Offscreen: no surface: ") + SDL_GetError());
        return;
    }
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!renderer_) {
        Log::Error(std::string("Offscreen: no software renderer: ") + SDL_GetError());
        return;
    }
    scene_ = std::make_unique<SceneRenderer>(renderer_.get(), def);
}

void OffscreenRenderer::Draw(Scene& scene) {
    if (!scene_) {
        return;
    }
    Screen::SetResolution(width_, height_);
    scene_->Draw(scene);
    // SDL may queue draw commands; the flush makes sure they have reached the surface before Pixel
    // or SavePng reads it.
    SDL_RenderFlush(renderer_.get());
}

uint32_t OffscreenRenderer::Pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    // Rows are stepped by pitch, which may be larger than width * 4 because of padding.
    const auto* row =
        static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    const uint8_t* p = row + static_cast<size_t>(x) * 4;
    // RGBA32 means the bytes lie as red, green, blue, alpha in memory on any byte order, so they
    // are read one at a time and packed by shifts.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool OffscreenRenderer::SavePng(const std::string& path) const {
    if (!surface_) {
        return false;
    }
    if (IMG_SavePNG(surface_.get(), path.c_str()) != 0) {
        Log::Error("Screenshot not written to " + path + ": " + IMG_GetError());
        return false;
    }
    Log::Info("Screenshot written to " + path);
    return true;
}

bool RenderSceneToPng(Scene& scene, int width, int height, const std::string& path,
                      const SceneRendererDef& def) {
    OffscreenRenderer offscreen(width, height, def);
    if (!offscreen.ok()) {
        return false;
    }
    offscreen.Draw(scene);
    return offscreen.SavePng(path);
}

} // namespace tv::sdl
