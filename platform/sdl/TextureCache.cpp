/*
 * Turns sprite recipes into textures and keeps them in two stores: one copy per power-of-two scale
 * for each sprite, and pictures made for one exact pixel size and tint. Both lookups go through
 * Find, which empties both stores when the book's version has changed. GetExact returns an empty
 * result while a size is still being watched or does not qualify, and Get then offers the nearest
 * scaled copy. EndFrame, meant to run once a frame, ages the exact pictures; scaled copies stay
 * until Clear.
 */
#include "platform/sdl/TextureCache.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace tv::sdl {

// The caller owns the result and must destroy it. Null comes back for an empty image or when SDL
// cannot make the texture.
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
    // The pitch is in bytes, four a pixel with no padding between rows, as Rasterize lays them
    // out.
    SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Looks at every fourth byte from index 3, the alpha, and stops at the first that is not full. An
// empty image counts as not opaque.
bool IsOpaque(const PixelImage& image) {
    if (image.rgba.empty()) {
        return false;
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

TextureCache::~TextureCache() {
    Clear();
}

// Textures handed out earlier are dead after this, so a CachedSprite must not be kept across it.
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
    for (auto& [key, exact] : exact_) {
        if (exact.texture) {
            SDL_DestroyTexture(exact.texture);
        }
    }
    exact_.clear();
}

// Exact sizes that are only being watched have no texture yet and are not counted.
size_t TextureCache::textureCount() const {
    size_t n = 0;
    for (const auto& [name, entry] : entries_) {
        n += static_cast<size_t>(std::count_if(entry.textures.begin(), entry.textures.end(),
                                               [](SDL_Texture* t) { return t != nullptr; }));
    }
    for (const auto& [key, exact] : exact_) {
        n += exact.texture ? 1 : 0;
    }
    return n;
}

size_t TextureCache::exactCount() const {
    return static_cast<size_t>(std::count_if(exact_.begin(), exact_.end(),
                                             [](const auto& e) { return e.second.texture != nullptr; }));
}

TextureCache::Entry* TextureCache::Find(std::string_view name) {
    // Checked before the lookup, because entries hold pointers to recipes whose content may just
    // have been replaced.
    if (bookVersion_ != book_.version()) {
        Clear();
        bookVersion_ = book_.version();
    }
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) {
        Entry entry;
        entry.recipe = book_.Find(name);
        if (!entry.recipe) {
            // Unknown names are remembered, so the error is logged once until the book changes or
            // the cache is cleared.
            entry.missing = true;
            Log::Error("TextureCache: no sprite recipe named \"" + std::string(name) + "\"");
        }
        it = entries_.emplace(std::string(name), entry).first;
    }
    return it->second.missing ? nullptr : &it->second;
}

const SpriteRecipe* TextureCache::Recipe(std::string_view name) {
    Entry* entry = Find(name);
    return entry ? entry->recipe : nullptr;
}

CachedSprite TextureCache::Get(std::string_view name, float drawScale) {
    Entry* found = Find(name);
    if (!found) {
        return {};
    }
    Entry& entry = *found;
    const SpriteRecipe& recipe = *entry.recipe;
    // Level k holds scale 2^(k-3); keep textures within what renderers accept.
    const float largest = std::max(recipe.width, recipe.height);
    const float wanted = std::min(std::max(drawScale, 0.125f), 4096.0f / largest);
    // Rounds up so a copy is usually shrunk when drawn: a wanted 0.3 takes level 2, which is scale
    // 0.5. The small subtraction keeps an exact power of two on its own level.
    int level = std::clamp(static_cast<int>(std::ceil(std::log2(wanted) - 1e-3f)) + 3, 0, kLevels - 1);
    // Rounding up can pass the limit again: a 3000 pixel recipe wanted at 1.3 would go to scale 2
    // and 6000 pixels, so it steps back to scale 1.
    while (level > 0 && std::ldexp(1.0f, level - 3) * largest > 4096.0f) {
        --level;
    }
    const float scale = std::ldexp(1.0f, level - 3);
    const auto l = static_cast<size_t>(level);
    // A reference to the slot, so the new texture is stored in place. If it could not be made the
    // slot stays null and the next call paints again.
    SDL_Texture*& texture = entry.textures[l];
    if (!texture) {
        const PixelImage image = Rasterize(recipe, scale);
        texture = MakeTexture(renderer_, image);
        entry.opaque[l] = IsOpaque(image);
        entry.drawn = true;
        ++rasterised_;
    }
    int w = 0;
    int h = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    return {&recipe, texture, scale, entry.opaque[l], false, w, h};
}

CachedSprite TextureCache::GetExact(std::string_view name, int width, int height, Color tint) {
    // Small pictures gain too little to be kept per size, and sides over 4096 are refused.
    if (width <= 0 || height <= 0 || width * height < kExactMinPixels || width > 4096 || height > 4096) {
        return {};
    }
    Entry* entry = Find(name);
    if (!entry) {
        return {};
    }
    const SpriteRecipe& recipe = *entry->recipe;
    // Only sizes with the recipe's own shape: a stretched sprite keeps the scaled copy.
    const float scale =
        std::max(static_cast<float>(width) / recipe.width, static_cast<float>(height) / recipe.height);
    // A 100 by 50 recipe at 200 by 100 passes with scale 2. At 200 by 120 the scale is 2.4, which
    // would need a width of 240, so it is refused.
    if (std::lround(recipe.width * scale) != width || std::lround(recipe.height * scale) != height) {
        return {};
    }
    std::string key(name);
    key += '#';
    key += std::to_string(width);
    key += 'x';
    key += std::to_string(height);
    const auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    const int r = byte(tint.r);
    const int g = byte(tint.g);
    const int b = byte(tint.b);
    // White adds nothing to the key, so untinted draws share one picture. The tint's alpha is
    // neither in the key nor in the pixels.
    const bool tinted = r != 255 || g != 255 || b != 255;
    if (tinted) {
        key += '#';
        key += std::to_string((r << 16) | (g << 8) | b);
    }
    Exact& exact = exact_[key];
    // Several draws in one frame count once, so framesSeen counts frames and not calls.
    if (exact.lastFrame != frame_) {
        exact.lastFrame = frame_;
        ++exact.framesSeen;
    }
    if (!exact.texture) {
        // A sprite's first picture is made at the size it is drawn: a full-screen background
        // would otherwise be painted once at a level and again at its size a few frames later.
        if (exact.framesSeen < kFramesBeforeExact && entry->drawn) {
            return {};
        }
        entry->drawn = true;
        PixelImage image = Rasterize(recipe, scale);
        if (tinted) {
            for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
                // Multiplies the tint into the pixels: 200 with a tint of 128 becomes 100. Alpha
                // is untouched, so the opaque test below still holds, and the result reports
                // tinted so the colour is known to be in already.
                image.rgba[i] = static_cast<uint8_t>(image.rgba[i] * r / 255);
                image.rgba[i + 1] = static_cast<uint8_t>(image.rgba[i + 1] * g / 255);
                image.rgba[i + 2] = static_cast<uint8_t>(image.rgba[i + 2] * b / 255);
            }
        }
        exact.texture = MakeTexture(renderer_, image);
        exact.opaque = IsOpaque(image);
        exact.width = image.width;
        exact.height = image.height;
        ++rasterised_;
        if (!exact.texture) {
            return {};
        }
    }
    return {&recipe, exact.texture, scale, exact.opaque, tinted, exact.width, exact.height};
}

void TextureCache::EndFrame() {
    for (auto it = exact_.begin(); it != exact_.end();) {
        Exact& e = it->second;
        // Watched sizes must come back frame after frame; made pictures stay a while unused.
        const uint64_t keep = e.texture ? kFramesKept : 2;
        if (frame_ - e.lastFrame >= keep) {
            if (e.texture) {
                SDL_DestroyTexture(e.texture);
            }
            it = exact_.erase(it);
        } else {
            ++it;
        }
    }
    // Moves on after the sweep, so whatever was drawn in this frame has age 0 above and is kept.
    ++frame_;
}

} // namespace tv::sdl
