// Drawing a scene without a display: SDL's software renderer on a memory surface, saved as PNG.
#pragma once

#include "platform/core/Scene.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlHandles.h"

#include <SDL.h>
#include <memory>
#include <string>

namespace tv::sdl {

// A software renderer over a width x height surface, drawing through the same SceneRenderer as the
// window. Needs no video driver.
class OffscreenRenderer {
public:
    OffscreenRenderer(int width, int height, const SceneRendererDef& def = {});
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // Draws one frame of the scene into the surface; sets Screen to the surface's size.
    void Draw(Scene& scene);
    // The colour of a pixel, (0, 0) at the top left, packed 0xRRGGBBAA.
    uint32_t Pixel(int x, int y) const;
    // Writes the surface as a PNG; false, with a logged reason, when it cannot.
    bool SavePng(const std::string& path) const;

    SceneRenderer& renderer() { return *scene_; }
    // The SDL renderer the frames are drawn with, for reading them back; null when !ok().
    SDL_Renderer* sdlRenderer() const { return renderer_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    SurfaceHandle surface_;
    RendererHandle renderer_;
    // Declared last: it draws through the renderer, so it goes first.
    std::unique_ptr<SceneRenderer> scene_;
};

// Draws the scene's current state at width x height and writes it to path as a PNG. Returns false,
// with a logged reason, when the file cannot be written.
bool RenderSceneToPng(Scene& scene, int width, int height, const std::string& path,
                      const SceneRendererDef& def = {});

} // namespace tv::sdl
