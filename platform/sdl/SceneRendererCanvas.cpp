// The UI pass of the scene renderer: the canvases' images and texts over the world.
#include "platform/sdl/SceneRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace tv::sdl {

namespace {

// Takes the smallest and largest x and y over the four corners, so the corner order does not
// matter. A turned element gets the level box that encloses it.
Rect Bounds(const Vector3 corners[4]) {
    float x0 = corners[0].x;
    float y0 = corners[0].y;
    float x1 = x0;
    float y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        y0 = std::min(y0, corners[i].y);
        x1 = std::max(x1, corners[i].x);
        y1 = std::max(y1, corners[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rectangle is turned when its bottom edge is not level.
bool Rotated(const Vector3 corners[4]) {
    // Half a pixel of slack absorbs rounding: a bottom edge that rises by 0.4 still counts as
    // level and stays on the rectangle path.
    return std::fabs(corners[3].y - corners[0].y) > 0.5f;
}

// Clamps before the cast, so a channel outside 0..1 saturates and does not wrap: 1.2 gives 255,
// and 0.5 gives 127.5, rounded to 128.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Tries the cases in order: plain colour, nothing to show, quad, whole sprite, and last a clipped
// sprite for a partial linear fill. pixelsPerUnit serves only as the border scale of
// DrawSpriteRect.
void SceneRenderer::DrawImageItem(const Image& image, const UIDrawItem& item, float pixelsPerUnit) {
    if (image.sprite.empty()) {
        // A plain image is a coloured rectangle, as a blank panel or a dimmer.
        if (!Rotated(item.corners)) {
            FillRect(Bounds(item.corners), item.color);
        } else {
            DrawQuad("ui_white", item.corners, item.color, 1.0f, Image::FillMethod::Horizontal, 0, true);
        }
        return;
    }
    // Image types other than Filled count as full, whatever fill amount they hold.
    const float fill = image.type == Image::Type::Filled ? image.fillAmount() : 1.0f;
    if (fill <= 0.0f) {
        return;
    }
    const bool radial = image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360;
    if (radial || Rotated(item.corners)) {
        DrawQuad(image.sprite, item.corners, item.color, radial ? fill : 1.0f, image.fillMethod,
                 image.fillOrigin, image.fillClockwise);
        return;
    }
    Rect rect = Bounds(item.corners);
    // Shrinks the box on one axis and centres it there. A 64x32 recipe has aspect 2; in a 100x100
    // box the ratio 1 is not above 2, so the height becomes 50 and y moves up by 25.
    if (image.preserveAspect) {
        if (const SpriteRecipe* recipe = textures_->Get(image.sprite, 1.0f).recipe) {
            const float aspect = static_cast<float>(recipe->width) / static_cast<float>(recipe->height);
            if (rect.width / rect.height > aspect) {
                const float w = rect.height * aspect;
                rect.x += (rect.width - w) * 0.5f;
                rect.width = w;
            } else {
                const float h = rect.width / aspect;
                rect.y += (rect.height - h) * 0.5f;
                rect.height = h;
            }
        }
    }
    if (fill >= 1.0f) {
        DrawSpriteRect(image.sprite, rect, item.color, pixelsPerUnit);
        return;
    }
    // Linear fills: clip to the filled part from the fill origin.
    Rect visible = rect;
    // Origin 1 fills from the top or the right; other values keep the bottom or left edge. At x 10
    // and width 200, a fill of 0.25 from the right gives width 50 and x 160.
    if (image.fillMethod == Image::FillMethod::Vertical) {
        visible.height *= fill;
        if (image.fillOrigin == 1) {
            visible.y = rect.yMax() - visible.height;
        }
    } else {
        visible.width *= fill;
        if (image.fillOrigin == 1) {
            visible.x = rect.xMax() - visible.width;
        }
    }
    // The sprite is still laid out over the full rect and only its visible part is limited, so its
    // borders and picture do not squeeze as the fill changes.
    PushClip(visible);
    DrawSpriteRect(image.sprite, rect, item.color, pixelsPerUnit);
    PopClip();
}

void SceneRenderer::DrawQuad(std::string_view sprite, const Vector3 corners[4], Color color, float fill,
                             Image::FillMethod method, int origin, bool clockwise) {
    // The first fetch at scale 1 is there to learn the recipe's width, which the real draw scale
    // is worked out from.
    CachedSprite cached = textures_->Get(sprite, 1.0f);
    if (!cached.recipe) {
        return;
    }
    const float edge =
        (Vector2{corners[3].x, corners[3].y} - Vector2{corners[0].x, corners[0].y}).Magnitude();
    const float drawScale = edge / static_cast<float>(cached.recipe->width);
    // Fetches again only when the cached scale is over 1% too small or more than about twice too
    // large. With a cached scale of 1 and a 64 wide recipe, an edge of 128 pixels needs 2 and
    // refetches, while 32 needs 0.5 and keeps the texture.
    if (drawScale > cached.scale * 1.01f || drawScale < cached.scale * 0.49f) {
        cached = textures_->Get(sprite, drawScale);
    }
    if (!cached.texture) {
        return;
    }
    // The tint travels in the vertex colours, so the cached texture itself is left neutral for its
    // next user.
    SDL_SetTextureColorMod(cached.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(cached.texture, 255);
    const SDL_Color tint{Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    const float h = static_cast<float>(height_);
    // A point of the rectangle from its own coordinates u, v in 0..1 (v up).
    auto at = [&](float u, float v) {
        // Blends along the bottom and top edges by u, then between them by v, which follows any
        // turn of the corners. Both the position and the texture coordinate flip vertically,
        // because SDL counts y downwards: u 0, v 1 is the top left corner and reads texel corner
        // (0, 0).
        const Vector3 bottom = corners[0] + (corners[3] - corners[0]) * u;
        const Vector3 top = corners[1] + (corners[2] - corners[1]) * u;
        const Vector3 p = bottom + (top - bottom) * v;
        SDL_Vertex vertex;
        vertex.position = {p.x, h - p.y};
        vertex.color = tint;
        vertex.tex_coord = {u, 1.0f - v};
        return vertex;
    };
    std::vector<SDL_Vertex>& vertices = geometry_;
    vertices.clear();
    if (fill >= 1.0f || method != Image::FillMethod::Radial360) {
        const SDL_Vertex a = at(0, 0), b = at(0, 1), c = at(1, 1), d = at(1, 0);
        vertices = {a, b, c, a, c, d};
    } else {
        // A fan from the centre, swept from the origin side by fill of a turn, each ray cut at the edge.
        const float startDeg = 90.0f - 90.0f * static_cast<float>(std::clamp(origin, 0, 3));
        const float sweep = 360.0f * fill * (clockwise ? -1.0f : 1.0f);
        // One triangle for every 6 degrees or less: a quarter fill sweeps 90 degrees in 15 steps.
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 6.0f)));
        auto edgePoint = [&](float deg) {
            const float dx = std::cos(deg * kDeg2Rad);
            const float dy = std::sin(deg * kDeg2Rad);
            // Stretches the ray until its longer component reaches 0.5, the edge of the unit
            // square. At 45 degrees t is about 0.707 and the point is the corner (1, 1). The
            // divisor stays at about 0.707 or more, so it cannot be zero.
            const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
            return at(0.5f + dx * t, 0.5f + dy * t);
        };
        const SDL_Vertex centre = at(0.5f, 0.5f);
        SDL_Vertex previous = edgePoint(startDeg);
        for (int i = 1; i <= steps; ++i) {
            const SDL_Vertex next =
                edgePoint(startDeg + sweep * static_cast<float>(i) / static_cast<float>(steps));
            vertices.push_back(centre);
            vertices.push_back(previous);
            vertices.push_back(next);
            previous = next;
        }
    }
    SDL_RenderGeometry(renderer_, cached.texture, vertices.data(), static_cast<int>(vertices.size()), nullptr,
                       0);
}

void SceneRenderer::DrawCanvas(Scene& scene) {
    UISystem* ui = scene.FindSystem<UISystem>();
    if (!ui) {
        return;
    }
    // Layout runs first, so that the list is collected from up-to-date rectangles.
    ui->UpdateLayout();
    ui->CollectDrawList(uiItems_);
    for (const UIDrawItem& item : uiItems_) {
        if (!item.graphic || item.color.a <= 0.0f) {
            continue;
        }
        if (item.clipped) {
            // This skip must stay ahead of PushClip: leaving the loop body after the push would
            // leave a clip without its PopClip.
            if (item.clip.width <= 0.0f || item.clip.height <= 0.0f) {
                continue;
            }
            PushClip(item.clip);
        }
        // Canvas units to pixels for this element, its own scale included.
        float ppu = item.canvas ? item.canvas->scaleFactor() : 1.0f;
        if (const RectTransform* rt = item.graphic->rectTransform()) {
            const float width = rt->rect().width;
            const float edge = (Vector2{item.corners[3].x, item.corners[3].y} -
                                Vector2{item.corners[0].x, item.corners[0].y})
                                   .Magnitude();
            // Measures the drawn bottom edge against the element's own width, which holds for
            // turned elements too: 150 pixels over 100 units gives 1.5. A width near zero keeps
            // the canvas scale.
            if (width > 1e-3f && edge > 0.0f) {
                ppu = edge / width;
            }
        }
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImageItem(*image, item, ppu);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            const float px = static_cast<float>(text->fontSize) * ppu;
            // Both values are in canvas units, so the ratio does not depend on ppu: an outline of
            // 2 on size 20 is 0.1 at any scale.
            const float ratio =
                text->fontSize > 0 ? text->outlineWidth / static_cast<float>(text->fontSize) : 0.0f;
            DrawText(text->text, Bounds(item.corners), text->alignment, px, item.color,
                     {text->outlineColor.r, text->outlineColor.g, text->outlineColor.b, text->outlineColor.a},
                     ratio, true);
            ++stats_.texts;
        }
        ++stats_.uiElements;
        if (item.clipped) {
            PopClip();
        }
    }
}

} // namespace tv::sdl
