// Draws a scene: every camera's view of the world renderers, letterbox bars, then the UI canvas.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/render/TextLabel.h"
#include "platform/sdl/SpriteRecipe.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/TextureCache.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"

#include <SDL.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv::sdl {

// Settings of a scene renderer.
struct SceneRendererDef {
    // Paints the screen outside every camera's rectangle.
    Color barColor = Color::Black();
    // Empty finds the font through FindFontPath.
    std::string fontPath;
    // Sprite drawn for each particle.
    std::string particleSprite = "particle_dot";
    const RecipeBook* book = nullptr; // null uses the shared book
};

// What the last frame drew, for tests and the benchmark.
struct RenderStats {
    int sprites = 0;
    int texts = 0;
    int particles = 0;
    int uiElements = 0;
    int culled = 0;
};

// The one drawing path of the game. The window and the off-screen renderer both draw through it, so a
// screenshot shows exactly what a player sees. Coordinates handed to the drawing helpers are screen
// pixels with the origin at the bottom left, as everywhere in the engine.
class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, const SceneRendererDef& def = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws one frame of the scene into the whole output, which must be Screen's size.
    void Draw(Scene& scene);
    const RenderStats& stats() const { return stats_; }

    // Drawing helpers shared by the world and the UI pass.
    // A sprite centred at `centre` with a size in pixels, rotated counter-clockwise by degrees.
    void DrawSprite(std::string_view sprite, Vector2 centre, Vector2 size, float degrees, Color color,
                    bool flipX = false, bool flipY = false);
    // A sprite stretched over a rectangle, with its nine-slice borders kept at `borderScale` times their
    // recipe size; fill below 1 crops it from the left (horizontal) or the bottom (vertical).
    void DrawSpriteRect(std::string_view sprite, const Rect& rect, Color color, float borderScale = 1.0f,
                        float fillAmount = 1.0f, bool fillVertical = false);
    // Text whose line height is pixelHeight, placed in `box` by anchor. outlineRatio is the outline
    // width as a fraction of the line height; 0 draws none.
    void DrawText(std::string_view text, const Rect& box, TextAnchor anchor, float pixelHeight, Color color,
                  Color outline, float outlineRatio, bool wrap);
    void FillRect(const Rect& rect, Color color);
    // Limits drawing to the rectangle, inside any limit already set, until the matching PopClip.
    void PushClip(const Rect& rect);
    void PopClip();

    TextureCache& textures() { return *textures_; }
    TextRenderer& text() { return *text_; }
    SDL_Renderer* sdl() const { return renderer_; }
    const SceneRendererDef& def() const { return def_; }
    void SetBarColor(Color c) { def_.barColor = c; }
    int outputWidth() const { return width_; }
    int outputHeight() const { return height_; }

private:
    void DrawWorld(Scene& scene);
    void DrawCanvas(Scene& scene);
    void DrawImageItem(const Image& image, const UIDrawItem& item, float pixelsPerUnit);
    // A sprite over four screen corners (bottom left, top left, top right, bottom right), as triangles,
    // so turned elements and radial fills draw right.
    void DrawQuad(std::string_view sprite, const Vector3 corners[4], Color color, float fill,
                  Image::FillMethod method, int origin, bool clockwise);
    SDL_FRect ToSdl(const Rect& r) const;

    SDL_Renderer* renderer_;
    SceneRendererDef def_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextRenderer> text_;
    RenderStats stats_;
    int width_ = 0;
    int height_ = 0;
    std::vector<Rect> clips_;
    std::vector<UIDrawItem> uiItems_;
    std::vector<SDL_Vertex> geometry_;
};

} // namespace tv::sdl
