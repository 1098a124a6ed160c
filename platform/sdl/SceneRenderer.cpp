/*
 * Draws a frame of a scene with SDL. Draw reads the output size, clears to the bar colour, then
 * runs DrawWorld and DrawCanvas, so the canvas lands on top. Positions are kept in screen pixels
 * with y up and flipped with height_ just before each SDL call, so height_ must be current before
 * anything is drawn. clips_ holds the nested clip rectangles, and each PushClip needs its PopClip.
 */
#include "platform/sdl/SceneRenderer.h"

#include "platform/core/Log.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"

#include <algorithm>
#include <cmath>

namespace tv::sdl {

namespace {

// Clamping comes first, as a value outside 0..1 would wrap in eight bits; 0.5 becomes 128.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The modulation stays on the texture after the copy, so it has to be set again before each draw.
void Tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a));
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax());
    const float y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give a size of zero, never a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// A recipe that is one plain rectangle over its whole picture (a dim, a white strip), and its colour:
// such a sprite is drawn as a filled rectangle, which costs far less than stretching a texture.
bool SolidColour(const SpriteRecipe& recipe, Color& out) {
    if (recipe.shapes.size() != 1 || recipe.sliced()) {
        return false;
    }
    const Shape& s = recipe.shapes.front();
    // Anything that would make a pixel differ from the plain fill rules the shortcut out: rounded
    // corners, rotation, a gradient or an outline.
    if (s.kind != ShapeKind::RoundRect || s.corner > 0.0f || s.rotation != 0.0f || s.gradient ||
        s.outline > 0.0f) {
        return false;
    }
    // The shape must reach a full pixel past every edge: on a picture 64 wide, a shape centred at
    // 32 must be at least 66 wide.
    const bool covers = s.centre.x - s.size.x * 0.5f <= -1.0f && s.centre.y - s.size.y * 0.5f <= -1.0f &&
                        s.centre.x + s.size.x * 0.5f >= static_cast<float>(recipe.width) + 1.0f &&
                        s.centre.y + s.size.y * 0.5f >= static_cast<float>(recipe.height) + 1.0f;
    if (!covers) {
        return false;
    }
    out = s.fill;
    return true;
}

} // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const SceneRendererDef& def)
    : renderer_(renderer), def_(def) {
    const RecipeBook& book = def_.book ? *def_.book : RecipeBook::Shared();
    textures_ = std::make_unique<TextureCache>(renderer_, book);
    text_ = std::make_unique<TextRenderer>(renderer_, def_.fontPath.empty() ? FindFontPath() : def_.fontPath);
    // Blending is the renderer's resting state; FillRect switches it off for opaque fills and must
    // put it back.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SceneRenderer::~SceneRenderer() = default;

// SDL wants the top edge measured downwards: on a surface 1920 high, a rectangle at y = 100 with
// height 200 starts at 1920 - 300 = 1620.
SDL_FRect SceneRenderer::ToSdl(const Rect& r) const {
    return {r.x, static_cast<float>(height_) - r.yMax(), r.width, r.height};
}

void SceneRenderer::PushClip(const Rect& rect) {
    // Intersecting with the enclosing clip means a nested clip can only narrow what is visible.
    const Rect clipped = clips_.empty() ? rect : Intersect(clips_.back(), rect);
    // The unrounded rectangle is stored, so the outward rounding below does not add up over nested
    // clips.
    clips_.push_back(clipped);
    // SDL clips in whole pixels; round outwards so edges that meet leave no gap.
    const int x0 = static_cast<int>(std::floor(clipped.x));
    const int y0 = static_cast<int>(std::floor(static_cast<float>(height_) - clipped.yMax()));
    // Edges 10.4 and 20.2 become 10 and 21, a clip 11 pixels wide.
    const int x1 = static_cast<int>(std::ceil(clipped.xMax()));
    const int y1 = static_cast<int>(std::ceil(static_cast<float>(height_) - clipped.y));
    const SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SceneRenderer::PopClip() {
    if (clips_.empty()) {
        return;
    }
    clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // Pushing the enclosing clip again is what hands it back to SDL. It already lies within its
    // own parent, so the second intersection leaves it unchanged.
    Rect top = clips_.back();
    clips_.pop_back();
    PushClip(top);
}

void SceneRenderer::FillRect(const Rect& rect, Color color) {
    // Tested after rounding, so a colour too faint to reach one step of alpha is skipped too.
    const Uint8 alpha = Byte(color.a);
    if (alpha == 0) {
        return;
    }
    SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), alpha);
    // An opaque fill replaces what is under it: blending it would only cost time.
    if (alpha == 255) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    }
    const SDL_FRect r = ToSdl(rect);
    SDL_RenderFillRectF(renderer_, &r);
    if (alpha == 255) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
}

void SceneRenderer::DrawSprite(std::string_view sprite, Vector2 centre, Vector2 size, float degrees,
                               Color color, bool flipX, bool flipY) {
    if (color.a <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) {
        return;
    }
    // A picture at the drawn size copies without scaling; otherwise the nearest sharper level.
    CachedSprite cached = textures_->GetExact(sprite, static_cast<int>(std::lround(size.x)),
                                              static_cast<int>(std::lround(size.y)), color);
    if (!cached.texture) {
        const SpriteRecipe* recipe = textures_->Recipe(sprite);
        if (!recipe) {
            return;
        }
        // The larger ratio is asked for, so neither axis has to be enlarged: a 100 x 50 recipe
        // drawn at 200 x 60 needs max(2, 1.2) = 2.
        cached = textures_->Get(sprite, std::max(size.x / recipe->width, size.y / recipe->height));
        if (!cached.texture) {
            return;
        }
    } else {
        // Taking the texture's own size makes the copy map pixel to pixel.
        size = {static_cast<float>(cached.width), static_cast<float>(cached.height)};
    }
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    const bool straight = degrees == 0.0f && flip == 0;
    // A tinted picture already carries the colour, so only alpha is applied; using the full colour
    // would multiply it in twice.
    Tint(cached.texture, cached.tinted ? Color(1.0f, 1.0f, 1.0f, color.a) : color);
    // An opaque picture drawn square to the screen needs no blending, which is most of a copy's cost.
    SDL_SetTextureBlendMode(cached.texture, cached.opaque && straight && color.a >= 1.0f
                                                ? SDL_BLENDMODE_NONE
                                                : SDL_BLENDMODE_BLEND);
    SDL_FRect dst{centre.x - size.x * 0.5f, static_cast<float>(height_) - centre.y - size.y * 0.5f, size.x,
                  size.y};
    if (straight) {
        // Whole pixels keep an unscaled copy unscaled.
        dst.x = std::round(dst.x);
        // Rotated or flipped pictures skip this rounding and keep their fractional position, so
        // slow turns and moves stay smooth.
        dst.y = std::round(dst.y);
        SDL_RenderCopyF(renderer_, cached.texture, nullptr, &dst);
    } else {
        // SDL turns clockwise for positive angles while degrees here run counter-clockwise with y
        // up, hence the minus. The null point makes it turn about the rectangle's centre.
        SDL_RenderCopyExF(renderer_, cached.texture, nullptr, &dst, -degrees, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

void SceneRenderer::DrawSpriteRect(std::string_view sprite, const Rect& rect, Color color, float borderScale,
                                   float fillAmount, bool fillVertical) {
    if (color.a <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f || fillAmount <= 0.0f) {
        return;
    }
    const SpriteRecipe* found = textures_->Recipe(sprite);
    if (!found) {
        return;
    }
    const SpriteRecipe& recipe = *found;
    const bool sliced = recipe.sliced();
    // Only a full rectangle takes this path; a partial fill goes on to the cropped drawing below.
    if (Color solid; fillAmount >= 1.0f && SolidColour(recipe, solid)) {
        FillRect(rect, {solid.r * color.r, solid.g * color.g, solid.b * color.b, solid.a * color.a});
        return;
    }
    SDL_FRect dst = ToSdl(rect);
    // Sliced art is drawn at border scale; the rest at the rectangle's size when a picture of that
    // size exists, else at the level its scale asks for.
    CachedSprite cached;
    if (!sliced) {
        cached = textures_->GetExact(sprite, static_cast<int>(std::lround(dst.w)),
                                     static_cast<int>(std::lround(dst.h)), color);
        if (cached.texture) {
            dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(cached.width),
                   static_cast<float>(cached.height)};
        }
    }
    if (!cached.texture) {
        // A sliced picture is chosen by borderScale, not by the rectangle, because its corners
        // keep their size however large the panel grows.
        cached = textures_->Get(
            sprite, sliced ? borderScale : std::max(rect.width / recipe.width, rect.height / recipe.height));
    }
    if (!cached.texture) {
        return;
    }
    Tint(cached.texture, cached.tinted ? Color(1.0f, 1.0f, 1.0f, color.a) : color);
    // Sliced art is blended even when the cached picture is opaque.
    SDL_SetTextureBlendMode(cached.texture, !sliced && cached.opaque && color.a >= 1.0f
                                                ? SDL_BLENDMODE_NONE
                                                : SDL_BLENDMODE_BLEND);
    const bool cropped = fillAmount < 1.0f;
    // A partial fill hides part of the full-size picture instead of squeezing it. The rectangle's
    // origin stays, so it grows from the left or from the bottom: 200 pixels at 0.25 show the
    // leftmost 50.
    if (cropped) {
        Rect visible = rect;
        if (fillVertical) {
            visible.height *= fillAmount;
        } else {
            visible.width *= fillAmount;
        }
        PushClip(visible);
    }
    if (!sliced) {
        SDL_RenderCopyF(renderer_, cached.texture, nullptr, &dst);
    } else {
        // Borders in texture pixels and in screen pixels, shrunk together when the rectangle is too small.
        const float ts = cached.scale;
        // The slice array runs left, bottom, right, top, in recipe pixels.
        float left = recipe.slice[0] * borderScale;
        float bottom = recipe.slice[1] * borderScale;
        float right = recipe.slice[2] * borderScale;
        float top = recipe.slice[3] * borderScale;
        // Borders of 30 and 30 in a rectangle 40 wide are scaled by 2/3 to 20 each, which leaves
        // the middle column empty. The small floor covers recipes with no border on that axis.
        const float fitX = std::min(1.0f, rect.width / std::max(left + right, 1e-3f));
        const float fitY = std::min(1.0f, rect.height / std::max(top + bottom, 1e-3f));
        left *= fitX;
        right *= fitX;
        top *= fitY;
        bottom *= fitY;
        const float tw = recipe.width * ts;
        const float th = recipe.height * ts;
        const float sx[4] = {0, recipe.slice[0] * ts, tw - recipe.slice[2] * ts, tw};
        // Texture rows run from the top down, so the top border comes first here, while the array
        // lists the bottom one earlier.
        const float sy[4] = {0, recipe.slice[3] * ts, th - recipe.slice[1] * ts, th};
        const SDL_FRect d = dst;
        // Edges on whole pixels, so the nine pieces of a scaled panel (a pop-up popping in) meet
        // without seams.
        const float dx[4] = {std::round(d.x), std::round(d.x + left), std::round(d.x + d.w - right),
                             std::round(d.x + d.w)};
        const float dy[4] = {std::round(d.y), std::round(d.y + top), std::round(d.y + d.h - bottom),
                             std::round(d.y + d.h)};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Columns or rows that shrank to nothing are skipped.
                if (dx[col + 1] - dx[col] <= 0.0f || dy[row + 1] - dy[row] <= 0.0f) {
                    continue;
                }
                // Source edges are rounded because SDL takes the source in whole texture pixels,
                // while the destination may be fractional.
                const SDL_Rect src{static_cast<int>(std::lround(sx[col])),
                                   static_cast<int>(std::lround(sy[row])),
                                   static_cast<int>(std::lround(sx[col + 1] - sx[col])),
                                   static_cast<int>(std::lround(sy[row + 1] - sy[row]))};
                if (src.w <= 0 || src.h <= 0) {
                    continue;
                }
                const SDL_FRect part{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
                SDL_RenderCopyF(renderer_, cached.texture, &src, &part);
            }
        }
    }
    if (cropped) {
        PopClip();
    }
}

void SceneRenderer::DrawText(std::string_view text, const Rect& box, TextAnchor anchor, float pixelHeight,
                             Color color, Color outline, float outlineRatio, bool wrap) {
    // Text under one pixel high cannot be read, so no image is requested for it.
    if (text.empty() || color.a <= 0.0f || pixelHeight < 1.0f) {
        return;
    }
    // Relies on TextAnchor listing its values in rows of three: MiddleRight is 5, which gives
    // column 2 and row 1. Reordering the enum would misplace all text.
    const int a = static_cast<int>(anchor);
    const int column = a % 3; // 0 left, 1 centre, 2 right
    const int row = a / 3;    // 0 upper, 1 middle, 2 lower
    const TextAlign align = column == 0   ? TextAlign::Left
                            : column == 2 ? TextAlign::Right
                                          : TextAlign::Center;
    float scale = 1.0f;
    const bool withOutline = outlineRatio > 0.0f && outline.a > 0.0f;
    // A wrap width of 0 stands for no wrapping. The image can differ in size from the text asked
    // for, and scale brings it to the drawn size.
    const TextImage& image = text_->Get(text, pixelHeight, withOutline ? outlineRatio : 0.0f, align,
                                        wrap ? static_cast<int>(box.width) : 0, scale);
    if (!image.fill) {
        return;
    }
    const float w = image.width * scale;
    const float h = image.height * scale;
    // This also works for a box of no size, as world labels pass: centred text then starts half
    // its width left of the point, and right-aligned text ends at it.
    const float x = column == 0 ? box.x : column == 2 ? box.xMax() - w : box.x + (box.width - w) * 0.5f;
    const float y = row == 0 ? box.yMax() - h : row == 2 ? box.y : box.y + (box.height - h) * 0.5f;
    const float sdlY = static_cast<float>(height_) - y - h;
    if (withOutline && image.outline) {
        // The outline image is larger than the fill by outlinePx on each side, so it is shifted
        // out by that much and drawn first, underneath.
        const float o = image.outlinePx * scale;
        // Multiplying by the text's alpha lets outline and fill fade together.
        Tint(image.outline, {outline.r, outline.g, outline.b, outline.a * color.a});
        const SDL_FRect dst{x - o, sdlY - o, w + 2 * o, h + 2 * o};
        SDL_RenderCopyF(renderer_, image.outline, nullptr, &dst);
    }
    Tint(image.fill, color);
    const SDL_FRect dst{x, sdlY, w, h};
    SDL_RenderCopyF(renderer_, image.fill, nullptr, &dst);
}

void SceneRenderer::Draw(Scene& scene) {
    stats_ = {};
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
    // Cameras measure their rectangles with Screen while the y flip uses height_; if the two
    // differed, the picture would be shifted and scaled wrongly.
    if (width_ != Screen::width() || height_ != Screen::height()) {
        Screen::SetResolution(width_, height_);
    }
    // Each frame starts without clips, both in the stack and in SDL.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    Color bar = def_.barColor;
    if (RenderWorld* world = scene.FindSystem<RenderWorld>()) {
        // A bar colour with zero alpha, the camera's default, means the renderer's own is kept.
        if (Camera* main = world->mainCamera(); main && main->barColor.a > 0.0f) {
            bar = main->barColor;
        }
    }
    SDL_SetRenderDrawColor(renderer_, Byte(bar.r), Byte(bar.g), Byte(bar.b), 255);
    SDL_RenderClear(renderer_);
    DrawWorld(scene);
    DrawCanvas(scene);
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_->EndFrame();
    textures_->EndFrame();
}

void SceneRenderer::DrawWorld(Scene& scene) {
    RenderWorld* world = scene.FindSystem<RenderWorld>();
    if (!world) {
        return;
    }
    // Sorts a copy, since the world's list must stay in the order the cameras went live. The
    // stable sort keeps that order between cameras of equal depth.
    std::vector<Camera*> cameras = world->cameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    const std::vector<Renderer*>& renderers = world->SortedRenderers();
    for (Camera* camera : cameras) {
        const Rect view = camera->pixelRect();
        if (view.width <= 0.0f || view.height <= 0.0f) {
            continue;
        }
        // The background's alpha is ignored: the view is always filled opaquely, so nothing from
        // an earlier camera shows through where rectangles overlap.
        FillRect(view,
                 {camera->backgroundColor.r, camera->backgroundColor.g, camera->backgroundColor.b, 1.0f});
        PushClip(view);
        const Vector3 camPos = camera->transform().position();
        // A shake moves the whole picture: everything is drawn as from a camera moved by the offset.
        const Vector3 shake{camera->drawOffset.x, camera->drawOffset.y, 0.0f};
        const float fraction = scene.fixedStepFraction();
        for (Renderer* r : renderers) {
            // Moving the camera by the offset equals moving each object the other way; the
            // camera's transform is left alone, so conversions made by game code do not shake.
            Vector3 pos = r->transform().position() - shake;
            // A body (or a picture on one) is drawn between its poses around the last fixed step.
            const Rigidbody2D* body = r->gameObject()->GetComponent<Rigidbody2D>();
            // Looks only one level up: a picture deeper below a body is drawn at its plain
            // transform position.
            if (!body && r->transform().parent()) {
                body = r->transform().parent()->gameObject()->GetComponent<Rigidbody2D>();
            }
            if (body) {
                const Vector2 between = body->DrawOffset(fraction);
                pos += Vector3{between.x, between.y, 0.0f};
            }
            const Vector3 screen = camera->WorldToScreenPoint(pos);
            float ppu = 0.0f;
            if (camera->orthographic) {
                // Pixels per world unit: a view 1920 pixels high with orthographicSize 5 gives
                // 1920 / 10 = 192.
                ppu = view.height / (2.0f * std::max(camera->orthographicSize, 1e-4f));
            } else {
                // In perspective the scale depends on depth, so it is measured as the distance on
                // screen between this point and one a unit above it.
                const Vector3 up = camera->WorldToScreenPoint(pos + Vector3{0, 1, 0});
                ppu = std::fabs(up.y - screen.y);
                // At or behind the camera the projection collapses or mirrors, so the renderer is
                // left out.
                if (pos.z - camPos.z <= 0.0f) {
                    continue;
                }
            }
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
                if (sprite->sprite.empty()) {
                    continue;
                }
                const Vector2 size = sprite->worldSize() * ppu;
                // A square's half diagonal is about 0.707 of its side, so 0.75 of the longer side
                // covers the sprite at any rotation.
                const float reach = std::max(size.x, size.y) * 0.75f;
                if (!Overlaps({screen.x - reach, screen.y - reach, reach * 2, reach * 2}, view)) {
                    ++stats_.culled;
                    continue;
                }
                DrawSprite(sprite->sprite, screen.xy(), size, sprite->transform().eulerZ(), sprite->color,
                           sprite->flipX, sprite->flipY);
                ++stats_.sprites;
            } else if (auto* label = dynamic_cast<TextLabel*>(r)) {
                if (label->text.empty()) {
                    continue;
                }
                const float px = label->fontSize * std::fabs(label->transform().lossyScale().y) * ppu;
                // The outline is passed as a share of the line height, so it scales with the text:
                // width 0.05 at fontSize 0.5 gives 0.1.
                const float ratio = label->fontSize > 0.0f ? label->outlineWidth / label->fontSize : 0.0f;
                // The box has no size, so alignment places the text around the object's position.
                DrawText(label->text, {screen.x, screen.y, 0.0f, 0.0f}, label->alignment, px, label->color,
                         label->outlineColor, ratio, false);
                ++stats_.texts;
            } else if (auto* emitter = dynamic_cast<ParticleEmitter*>(r)) {
                for (const Particle& p : emitter->particles()) {
                    // Particles hold world positions of their own, so each is projected separately
                    // and takes only the shake, not the body's offset. Their size uses the scale
                    // found at the emitter.
                    const Vector3 at = camera->WorldToScreenPoint(p.position - shake);
                    const float s = p.size * ppu;
                    DrawSprite(def_.particleSprite, at.xy(), {s, s}, 0.0f, p.color);
                    ++stats_.particles;
                }
            }
        }
        // Ends this camera's clip before the next one fills its background.
        PopClip();
    }
}

} // namespace tv::sdl
