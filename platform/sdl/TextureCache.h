// Sprite recipes rasterised once per renderer and size class, kept as textures.
#pragma once

#include "platform/sdl/SpriteRecipe.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tv::sdl {

// One cached picture of a recipe: the texture and the scale it was rasterised at.
struct CachedSprite {
    const SpriteRecipe* recipe = nullptr;
    SDL_Texture* texture = nullptr;
    float scale = 1.0f;  // texture pixels per recipe pixel
    bool opaque = false; // every pixel fully covered, so it can be copied without blending
    bool tinted = false; // the tint asked for is painted into the picture
    int width = 0;       // texture size in pixels
    int height = 0;
};

// Textures of one SDL renderer. A sprite is rasterised at the smallest power-of-two scale that is at
// least as sharp as it is drawn, so drawing it larger later makes a sharper copy rather than a blurred
// one, and drawing it small reuses what exists. A sprite drawn at the same pixel size over several
// frames also gets a picture at exactly that size, so its copy needs no scaling, which is what a
// software renderer spends most on; a size seen only in passing (a sprite growing or shrinking) never
// gets one.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, const RecipeBook& book) : renderer_(renderer), book_(book) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The sprite drawn at `drawScale` texture pixels per recipe pixel; an unknown name gives no
    // recipe and is logged once.
    CachedSprite Get(std::string_view name, float drawScale);
    // The recipe of that name without drawing it; null (logged once) when there is none.
    const SpriteRecipe* Recipe(std::string_view name);
    // The sprite at exactly width x height pixels: at once the first time the sprite is drawn at all,
    // otherwise once that size has been asked for in kFramesBeforeExact frames; before that (and for
    // unknown names) no texture.
    // A tint other than white is painted into the picture (its red, green and blue; alpha stays with
    // the copy), since a software renderer copies a picture it must tint several times slower.
    CachedSprite GetExact(std::string_view name, int width, int height, Color tint = Color::White());
    // Ends a frame: exact-size pictures not drawn for kFramesKept frames are let go.
    void EndFrame();
    void Clear();
    size_t textureCount() const;
    // Exact-size pictures made and kept.
    size_t exactCount() const;
    // Textures made since the cache was created, for tests and benchmarks.
    size_t rasterised() const { return rasterised_; }

    static constexpr int kFramesBeforeExact = 3;
    static constexpr uint64_t kFramesKept = 120;
    // Exact pictures are for sprites whose scaled copy costs: smaller ones keep the shared levels.
    // A sprite is 'first seen' only while nothing of it has been made.
    static constexpr int kExactMinPixels = 48 * 48;

private:
    static constexpr int kLevels = 7; // scales 1/8 .. 8
    struct Entry {
        const SpriteRecipe* recipe = nullptr;
        std::array<SDL_Texture*, kLevels> textures{};
        std::array<bool, kLevels> opaque{};
        bool missing = false;
        bool drawn = false; // some picture of it has been made
    };
    struct Exact {
        SDL_Texture* texture = nullptr; // null while the size is only being watched
        bool opaque = false;
        int width = 0;
        int height = 0;
        int framesSeen = 0;
        uint64_t lastFrame = 0;
    };
    Entry* Find(std::string_view name);

    SDL_Renderer* renderer_;
    const RecipeBook& book_;
    uint64_t bookVersion_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, Exact> exact_; // name, width and height as one key
    uint64_t frame_ = 1;
    size_t rasterised_ = 0;
};

// Turns an image into a texture with alpha blending and linear filtering; null on failure.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const PixelImage& image);
// True when every pixel of the image is fully opaque.
bool IsOpaque(const PixelImage& image);

} // namespace tv::sdl
