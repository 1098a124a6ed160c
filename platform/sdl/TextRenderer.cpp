/*
 * Finds a font that covers Korean and turns strings into textures through SDL_ttf. The constructor
 * measures the line height per point on a probe size; if that fails, ok() stays false and Get and
 * Measure give empty results. Get rounds the wanted height to a size step, opens that size once,
 * and looks the string up in a cache before rendering it. Each use stamps the entry with the
 * current frame, and EndFrame, meant to run once a frame, moves the count on and destroys entries
 * that have gone unused.
 */
#include "platform/sdl/TextRenderer.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <tuple>

namespace tv::sdl {

namespace {

// Being able to open the file is the whole test; whether it holds a font shows only when it is
// loaded.
bool Readable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file.good();
}

std::string Match(FcConfig* config, const char* pattern) {
    std::string found;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) {
        return found;
    }
    // Fontconfig needs both substitutions done before FcFontMatch, or the match works from an
    // incomplete pattern.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // Only take a face that really covers Korean; fontconfig falls back to anything otherwise.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ko")) != FcLangDifferentLang) {
            // The file name belongs to the match, so it is copied before the pattern is destroyed.
            found = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
}

// About a second and a half at 60 frames a second. An entry goes at the 91st EndFrame after its
// last use.
constexpr int kFramesKept = 90;

} // namespace

std::string FindFontPath() {
    // An empty setting counts as unset. An unreadable one is logged and the search goes on.
    if (const char* setting = std::getenv("TURREVANE_FONT"); setting && *setting) {
        if (Readable(setting)) {
            return setting;
        }
        Log::Error(std::string("TURREVANE_FONT names no readable file: ") + setting);
    }
    // A configuration of our own, released after the search, so nothing of fontconfig stays loaded.
    FcConfig* config = FcInitLoadConfigAndFonts();
    std::string path;
    if (config) {
        // Tried in order of preference, stopping at the first that covers Korean; the last accepts
        // any sans-serif face that does.
        for (const char* pattern :
             {"NanumSquareRound:weight=bold", "NanumSquareRound", "NanumGothic:bold", "sans-serif:lang=ko"}) {
            path = Match(config, pattern);
            if (!path.empty()) {
                break;
            }
        }
        FcConfigDestroy(config);
    }
    if (!path.empty()) {
        return path;
    }
    Log::Error("No font with Korean found; install fonts-nanum or set TURREVANE_FONT");
    return {};
}

bool TextRenderer::Key::operator<(const Key& o) const {
    // Compares the numbers first, so most differing keys are told apart without reading the text.
    return std::tie(size, outline, align, wrap, text) < std::tie(o.size, o.outline, o.align, o.wrap, o.text);
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    if (fontPath_.empty()) {
        return;
    }
    // TTF_Init counts its callers, so each renderer holds its own reference.
    if (TTF_Init() != 0) {
        Log::Error(std::string("TTF_Init failed: ") + TTF_GetError());
        return;
    }
    // Set before the font is tried, so the destructor balances TTF_Init even when no font opens.
    ownsTtf_ = true;
    if (TTF_Font* probe = FontAt(100)) {
        heightPerPoint_ = static_cast<float>(TTF_FontHeight(probe)) / 100.0f;
        ready_ = heightPerPoint_ > 0.0f;
    }
}

TextRenderer::~TextRenderer() {
    // The cache holds plain pointers, so textures are destroyed by hand, and this object must go
    // before its SDL_Renderer.
    for (auto& [key, entry] : cache_) {
        if (entry.image.fill) {
            SDL_DestroyTexture(entry.image.fill);
        }
        if (entry.image.outline) {
            SDL_DestroyTexture(entry.image.outline);
        }
    }
    // Fonts close before the library stops.
    fonts_.clear();
    if (ownsTtf_) {
        TTF_Quit();
    }
}

// The map owns the font, so callers must not close it. A failed open is not remembered: the next
// call tries and logs again.
TTF_Font* TextRenderer::FontAt(int pointSize) {
    auto it = fonts_.find(pointSize);
    if (it != fonts_.end()) {
        return it->second.get();
    }
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pointSize);
    if (!font) {
        Log::Error("Font not opened: " + fontPath_ + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[pointSize].reset(font);
    return font;
}

int TextRenderer::SizeStep(float pixelHeight, int& pointSize, float& scale) const {
    const float points = std::max(pixelHeight / heightPerPoint_, 1.0f);
    // Geometric steps of 2^(1/12), about 6 percent.
    const int step = static_cast<int>(std::ceil(std::log2(points) * 12.0f - 1e-3f));
    // Text above 400 points is stretched: 1000 points' worth is rendered at 400 with scale 2.5.
    pointSize = std::clamp(static_cast<int>(std::lround(std::exp2(step / 12.0f))), 1, 400);
    scale = pixelHeight / (static_cast<float>(pointSize) * heightPerPoint_);
    return step;
}

const TextImage& TextRenderer::Get(std::string_view text, float pixelHeight, float outlineRatio,
                                   TextAlign align, int wrapWidth, float& scale) {
    scale = 1.0f;
    if (!ok() || text.empty() || pixelHeight < 1.0f) {
        return empty_;
    }
    int pointSize = 1;
    SizeStep(pixelHeight, pointSize, scale);
    // Worked out in texture pixels, as scale is applied later: ratio 0.05 at 51 points and 1.2 per
    // point gives 3. Any outline asked for is at least 1 pixel.
    const int outline =
        outlineRatio > 0.0f
            ? std::max(1, static_cast<int>(std::lround(outlineRatio * pointSize * heightPerPoint_)))
            : 0;
    // The limit is given at the final size, so it is divided by scale: 196 at 0.98 wraps at 200
    // texture pixels.
    const int wrap = wrapWidth > 0 ? static_cast<int>(std::lround(wrapWidth / scale)) : 0;
    // The exact height is left out, so heights in one step share a texture and differ only in
    // scale.
    Key key{std::string(text), pointSize, outline, static_cast<int>(align), wrap};
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image;
    }
    TTF_Font* font = FontAt(pointSize);
    if (!font) {
        return empty_;
    }
    const int ttfAlign = align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                         : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER;
    // The font is shared by all strings of this size, so the alignment is set again before each
    // rendering.
    TTF_SetFontWrappedAlign(font, ttfAlign);
    const SDL_Color white{255, 255, 255, 255};
    // Only the wrapped call breaks lines; with a wrap of 0 it breaks at newlines alone.
    const bool multiline = wrap > 0 || key.text.find('\n') != std::string::npos;
    auto render = [&]() -> SDL_Surface* {
        return multiline
                   ? TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), white, static_cast<Uint32>(wrap))
                   : TTF_RenderUTF8_Blended(font, key.text.c_str(), white);
    };
    Entry entry;
    entry.lastUsed = frame_;
    if (SurfaceHandle surface{render()}) {
        entry.image.fill = SDL_CreateTextureFromSurface(renderer_, surface.get());
        entry.image.width = surface->w;
        entry.image.height = surface->h;
    } else {
        // The entry is still cached with null textures, so a string that fails is not tried and
        // logged on every frame.
        Log::Error(std::string("Text not rendered: ") + TTF_GetError());
    }
    if (outline > 0) {
        TTF_SetFontOutline(font, outline);
        if (SurfaceHandle surface{render()}) {
            entry.image.outline = SDL_CreateTextureFromSurface(renderer_, surface.get());
            entry.image.outlinePx = outline;
        }
        // Puts the shared font back, or later strings and Measure would come out with this
        // outline.
        TTF_SetFontOutline(font, 0);
    }
    for (SDL_Texture* t : {entry.image.fill, entry.image.outline}) {
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
    }
    // Map nodes do not move, so the reference holds until EndFrame drops the entry.
    return cache_.emplace(std::move(key), entry).first->second.image;
}

// Uses the same size step as Get, so the widths agree for a single line. Newlines do not break the
// text here.
Vector2 TextRenderer::Measure(std::string_view text, float pixelHeight) {
    if (!ok() || text.empty()) {
        return {};
    }
    int pointSize = 1;
    float scale = 1.0f;
    SizeStep(pixelHeight, pointSize, scale);
    TTF_Font* font = FontAt(pointSize);
    int w = 0;
    int h = 0;
    if (!font || TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) {
        return {};
    }
    return {w * scale, h * scale};
}

void TextRenderer::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kFramesKept) {
            if (it->second.image.fill) {
                SDL_DestroyTexture(it->second.image.fill);
            }
            if (it->second.image.outline) {
                SDL_DestroyTexture(it->second.image.outline);
            }
            // erase returns the next entry, so the loop must not advance again.
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tv::sdl
