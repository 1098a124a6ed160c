// Sprite recipes rasterised once per renderer and size class, kept as textures.
#pragma once

#include "platform/sdl/SpriteRecipe.h"

#include <SDL.h>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tv::sdl {

// One cached picture of a recipe: the texture and the scale it was rasterised at.
struct CachedSprite {
    const SpriteRecipe* recipe = nullptr;
    SDL_Texture* texture = nullptr;
    float scale = 1.0f; // texture pixels per recipe pixel
};

// Textures of one SDL renderer. A sprite is rasterised at the smallest power-of-two scale that is at
// least as sharp as it is drawn, so drawing it larger later makes a sharper copy rather than a blurred
// one, and drawing it small reuses what exists.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, const RecipeBook& book) : renderer_(renderer), book_(book) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The sprite drawn at `drawScale` texture pixels per recipe pixel; an unknown name gives no
    // recipe and is logged once.
    CachedSprite Get(std::string_view name, float drawScale);
    void Clear();
    size_t textureCount() const;
    // Textures made since the cache was created, for tests and benchmarks.
    size_t rasterised() const { return rasterised_; }

private:
    static constexpr int kLevels = 7; // scales 1/8 .. 8
    struct Entry {
        const SpriteRecipe* recipe = nullptr;
        std::array<SDL_Texture*, kLevels> textures{};
        bool missing = false;
    };

    SDL_Renderer* renderer_;
    const RecipeBook& book_;
    uint64_t bookVersion_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    size_t rasterised_ = 0;
};

// Turns an image into a texture with alpha blending and linear filtering; null on failure.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const PixelImage& image);

} // namespace tv::sdl
