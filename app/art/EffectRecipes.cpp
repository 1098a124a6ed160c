#include "app/art/EffectRecipes.h"

#include <string>

namespace tv::art {

using sdl::RecipeBook;
using sdl::SpriteRecipe;

namespace {

constexpr Color kGoldLight = Color::Hex(0xFFE066);
constexpr Color kGoldDeep = Color::Hex(0xF2A900);
constexpr Color kGoldEdge = Color::Hex(0xB07400);
constexpr Color kGoldFace = Color::Hex(0xFFD23F);
constexpr Color kGoldRim = Color::Hex(0xD08E00);
constexpr Color kGleam = Color::Hex(0xFFF3B0);

SpriteRecipe New(std::string name, int w, int h) {
    SpriteRecipe r;
    r.name = std::move(name);
    r.width = w;
    r.height = h;
    r.pixelsPerUnit = 128.0f;
    return r;
}

} // namespace

void AddCoinEffects(RecipeBook& book) {
    // A coin seen face on, then turning: the face narrows and the rim shows as a darker band.
    const float widths[4] = {1.0f, 0.72f, 0.3f, 0.72f};
    for (int f = 0; f < 4; ++f) {
        SpriteRecipe r = New("coin_spin_" + std::to_string(f), 96, 96);
        const float w = widths[f];
        r.Ellipse({48, 51}, 42 * w, 42, Color(0, 0, 0, 0.16f));
        if (w < 1.0f) {
            // The rim, a little to one side of the face.
            r.Ellipse({48 + (f == 1 ? 5.0f : f == 3 ? -5.0f : 0.0f), 48}, 42 * w + 4, 42, kGoldRim);
        }
        r.Ellipse({48, 48}, 42 * w, 42, kGoldLight).Gradient(kGoldDeep).Outline(4, kGoldEdge);
        if (w > 0.5f) {
            r.Ellipse({48, 48}, 29 * w, 29, kGoldFace).Outline(3, kGoldRim);
            r.RoundRect({48, 48}, {10 * w, 30}, 5 * w, kGleam);
        } else {
            r.RoundRect({48, 48}, {6, 56}, 3, Color(1, 1, 1, 0.55f));
        }
        r.Ellipse({48 - 18 * w, 30}, 7 * w, 5, Color(1, 1, 1, 0.6f)).Rotate(-30);
        book.Add(std::move(r));
    }
    {
        // A warm burst behind the place a shower leaves from.
        SpriteRecipe r = New("fx_coin_glow", 256, 256);
        r.Circle({128, 128}, 120, Color::Hex(0xFFD23F, 0.16f));
        r.Circle({128, 128}, 84, Color::Hex(0xFFE066, 0.26f));
        r.Star({128, 128}, 124, 30, 8, Color::Hex(0xFFF3B0, 0.35f));
        r.Star({128, 128}, 90, 22, 8, Color::Hex(0xFFFFFF, 0.45f), 22.5f);
        r.Circle({128, 128}, 40, Color::Hex(0xFFFFFF, 0.55f));
        book.Add(std::move(r));
    }
    {
        // The back of a gold readout: a soft dark pill with a gold edge.
        SpriteRecipe r = New("ui_gold_pill", 360, 96);
        r.RoundRect({180, 52}, {352, 84}, 42, Color(0, 0, 0, 0.2f));
        r.RoundRect({180, 48}, {352, 84}, 42, Color::Hex(0x3A2E55, 0.88f))
            .Gradient(Color::Hex(0x2A2140, 0.88f))
            .Outline(4, Color::Hex(0xF2C94C));
        r.slice[0] = r.slice[2] = 48.0f;
        r.slice[1] = r.slice[3] = 40.0f;
        book.Add(std::move(r));
    }
}

} // namespace tv::art
