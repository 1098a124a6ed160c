#include "app/icons/IconRecipe.h"

#include "app/art/ArtRecipes.h"

#include <algorithm>

namespace tv::art {

namespace {

// Copies the shapes of `from` into `into`, scaled to fit a box of `side` pixels centred at `centre`.
void Place(sdl::SpriteRecipe& into, const sdl::SpriteRecipe* from, Vector2 centre, float side) {
    if (!from) {
        return;
    }
    const float scale = side / static_cast<float>(std::max(from->width, from->height));
    const Vector2 origin{centre.x - from->width * scale * 0.5f, centre.y - from->height * scale * 0.5f};
    auto map = [&](Vector2 p) { return Vector2{origin.x + p.x * scale, origin.y + p.y * scale}; };
    for (sdl::Shape shape : from->shapes) {
        shape.centre = map(shape.centre);
        shape.size = {shape.size.x * scale, shape.size.y * scale};
        shape.corner *= scale;
        shape.thickness *= scale;
        shape.outline *= scale;
        for (Vector2& p : shape.path) {
            p = map(p);
        }
        into.shapes.push_back(std::move(shape));
    }
}

} // namespace

sdl::SpriteRecipe IconRecipe(const sdl::RecipeBook& book) {
    sdl::SpriteRecipe icon;
    icon.name = "app_icon";
    icon.width = kIconSide;
    icon.height = kIconSide;
    const float s = static_cast<float>(kIconSide);
    icon.RoundRect({s * 0.5f, s * 0.5f}, {s * 0.92f, s * 0.92f}, s * 0.2f, Color::Hex(0x7FD8F0))
        .Gradient(Color::Hex(0x3D8FD6))
        .Outline(s * 0.025f, Color::Hex(0x1E4E7A));
    // The body climbs from the bottom right up to the head, larger parts nearer the head.
    const Vector2 body[] = {{0.70f, 0.84f}, {0.58f, 0.72f}, {0.50f, 0.60f}};
    const float bodySide[] = {0.16f, 0.19f, 0.22f};
    for (int i = 0; i < 3; ++i) {
        Place(icon, book.Find(TailSprite(0)), {body[i].x * s, body[i].y * s}, bodySide[i] * s);
    }
    Place(icon, book.Find(HeadSprite(100, 0)), {s * 0.46f, s * 0.38f}, s * 0.5f);
    return icon;
}

} // namespace tv::art
