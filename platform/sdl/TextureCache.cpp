#include "platform/sdl/TextureCache.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace tv::sdl {

SDL_Texture* MakeTexture(SDL_Renderer* renderer, const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.width, image.height);
    if (!texture) {
        Log::Error(std::string("TextureCache: texture not made: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

TextureCache::~TextureCache() {
    Clear();
}

void TextureCache::Clear() {
    for (auto& [name, entry] : entries_) {
        for (SDL_Texture*& t : entry.textures) {
            if (t) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
        }
    }
    entries_.clear();
}

size_t TextureCache::textureCount() const {
    size_t n = 0;
    for (const auto& [name, entry] : entries_) {
        n += static_cast<size_t>(std::count_if(entry.textures.begin(), entry.textures.end(),
                                               [](SDL_Texture* t) { return t != nullptr; }));
    }
    return n;
}

CachedSprite TextureCache::Get(std::string_view name, float drawScale) {
    if (bookVersion_ != book_.version()) {
        Clear();
        bookVersion_ = book_.version();
    }
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) {
        Entry entry;
        entry.recipe = book_.Find(name);
        if (!entry.recipe) {
            entry.missing = true;
            Log::Error("TextureCache: no sprite recipe named \"" + std::string(name) + "\"");
        }
        it = entries_.emplace(std::string(name), entry).first;
    }
    Entry& entry = it->second;
    if (entry.missing) {
        return {};
    }
    const SpriteRecipe& recipe = *entry.recipe;
    // Level k holds scale 2^(k-3); keep textures within what renderers accept.
    const float largest = std::max(recipe.width, recipe.height);
    const float wanted = std::min(std::max(drawScale, 0.125f), 4096.0f / largest);
    int level = std::clamp(static_cast<int>(std::ceil(std::log2(wanted) - 1e-3f)) + 3, 0, kLevels - 1);
    while (level > 0 && std::ldexp(1.0f, level - 3) * largest > 4096.0f) {
        --level;
    }
    const float scale = std::ldexp(1.0f, level - 3);
    SDL_Texture*& texture = entry.textures[static_cast<size_t>(level)];
    if (!texture) {
        texture = MakeTexture(renderer_, Rasterize(recipe, scale));
        ++rasterised_;
    }
    return {&recipe, texture, scale};
}

} // namespace tv::sdl
