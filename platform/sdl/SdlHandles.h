// Owning handles for SDL objects: each releases its object with the matching SDL call when it goes,
// so an early return can never leak a window, renderer, surface, texture, font or haptic device.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <memory>

namespace tv::sdl {

struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    void operator()(SDL_Haptic* haptic) const { SDL_HapticClose(haptic); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;
using FontHandle = std::unique_ptr<TTF_Font, SdlDeleter>;
using HapticHandle = std::unique_ptr<SDL_Haptic, SdlDeleter>;

} // namespace tv::sdl
