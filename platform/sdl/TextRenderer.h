// Text through SDL_ttf: a font that covers Korean and Latin, and rendered strings cached as textures.
#pragma once

#include "platform/core/Math.h"
#include "platform/sdl/SdlHandles.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tv::sdl {

// Where the game's font lives: the TURREVANE_FONT environment setting when it names a readable file,
// else the best fontconfig match for a rounded Korean face, else empty.
std::string FindFontPath();

// Horizontal placement of the lines of a text block.
enum class TextAlign { Left, Center, Right };

// A rendered string: white glyphs (tinted when drawn) and, when asked for, its outline in white.
struct TextImage {
    SDL_Texture* fill = nullptr;
    SDL_Texture* outline = nullptr;
    int width = 0; // pixels of the fill texture
    int height = 0;
    int outlinePx = 0; // the outline texture is larger by this on every side
};

// Opens the font at the pixel sizes asked for and keeps recently drawn strings as textures. Sizes come
// in steps of about 6 percent and textures are scaled to the exact size, so a text that grows in a
// tween does not render a new texture every frame. Strings not drawn for a while are dropped.
class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, std::string fontPath);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return !fontPath_.empty() && ready_; }
    const std::string& fontPath() const { return fontPath_; }

    // The string at a line height near `pixelHeight`; `scale` reads how much to stretch the result
    // to reach pixelHeight exactly. wrapWidth > 0 breaks lines at that many pixels (at the returned
    // size). Null textures for an empty string or without a font.
    const TextImage& Get(std::string_view text, float pixelHeight, float outlineRatio, TextAlign align,
                         int wrapWidth, float& scale);
    // Measures without caching: the size in pixels at exactly pixelHeight.
    Vector2 Measure(std::string_view text, float pixelHeight);

    // Ends a frame: strings unused for a number of frames are released.
    void EndFrame();
    size_t cachedCount() const { return cache_.size(); }

private:
    struct Key {
        std::string text;
        int size;
        int outline;
        int align;
        int wrap;
        bool operator<(const Key& o) const;
    };
    struct Entry {
        TextImage image;
        uint64_t lastUsed = 0;
    };
    TTF_Font* FontAt(int pointSize);
    int SizeStep(float pixelHeight, int& pointSize, float& scale) const;

    SDL_Renderer* renderer_;
    std::string fontPath_;
    bool ready_ = false;
    bool ownsTtf_ = false;
    float heightPerPoint_ = 1.0f; // line height in pixels per point of size
    std::unordered_map<int, FontHandle> fonts_;
    std::map<Key, Entry> cache_;
    uint64_t frame_ = 0;
    TextImage empty_;
};

} // namespace tv::sdl
