// Procedural sprites: a recipe lists anti-aliased shapes; the book holds recipes by sprite name.
#pragma once

#include "platform/core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv::sdl {

enum class ShapeKind { Ellipse, RoundRect, Polygon, Stroke, Ring };

// One filled shape of a recipe. Coordinates are recipe pixels with the origin at the top left and
// y pointing down, as in the finished image.
struct Shape {
    ShapeKind kind = ShapeKind::Ellipse;
    Vector2 centre{};
    Vector2 size{};            // full width and height (Ellipse, RoundRect, Ring)
    float corner = 0.0f;       // corner radius of a RoundRect
    float thickness = 0.0f;    // line width of a Stroke, band width of a Ring
    float rotation = 0.0f;     // degrees, clockwise on screen, about the centre
    std::vector<Vector2> path; // vertices of a Polygon, points of a Stroke polyline
    Color fill = Color::White();
    Color fillBottom = Color::White();
    bool gradient = false; // fill runs from fill at the top to fillBottom at the bottom
    float outline = 0.0f;  // width of an outline drawn outside the shape
    Color outlineColor = Color::Black();

    Shape& Outline(float width, Color colour) {
        outline = width;
        outlineColor = colour;
        return *this;
    }
    Shape& Gradient(Color bottom) {
        fillBottom = bottom;
        gradient = true;
        return *this;
    }
    Shape& Rotate(float degrees) {
        rotation = degrees;
        return *this;
    }
};

// Everything needed to draw one sprite: its natural size in pixels, how many of those make one world
// unit, its pivot, the nine-slice borders of a stretchable panel, and the shapes back to front.
struct SpriteRecipe {
    std::string name;
    int width = 64;
    int height = 64;
    float pixelsPerUnit = 100.0f;
    Vector2 pivot{0.5f, 0.5f}; // fraction of the size from the bottom left
    // Borders in recipe pixels that keep their size when a UI image is stretched (left, bottom, right,
    // top); all zero stretches the whole picture.
    float slice[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Shape> shapes;

    Shape& Ellipse(Vector2 centre, float rx, float ry, Color fill);
    Shape& Circle(Vector2 centre, float r, Color fill) { return Ellipse(centre, r, r, fill); }
    Shape& RoundRect(Vector2 centre, Vector2 size, float corner, Color fill);
    Shape& Polygon(std::vector<Vector2> points, Color fill);
    // A regular star of n points around centre.
    Shape& Star(Vector2 centre, float outer, float inner, int points, Color fill, float rotation = 0.0f);
    // A line through the points with round ends and joins.
    Shape& Stroke(std::vector<Vector2> points, float width, Color colour);
    // An arc of a circle as a stroke, angles in degrees clockwise from the right, y down.
    Shape& Arc(Vector2 centre, float r, float fromDeg, float toDeg, float width, Color colour);
    Shape& Ring(Vector2 centre, float r, float band, Color colour);

    Vector2 Centre() const { return {width * 0.5f, height * 0.5f}; }
    bool sliced() const { return slice[0] > 0 || slice[1] > 0 || slice[2] > 0 || slice[3] > 0; }
    // World size at scale 1.
    Vector2 unitSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

// Recipes by sprite name. The art library fills the shared book at start-up; a renderer looks
// sprites up here and caches their images.
class RecipeBook {
public:
    // Adds or replaces the recipe under its name.
    void Add(SpriteRecipe recipe);
    const SpriteRecipe* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    size_t size() const { return recipes_.size(); }
    std::vector<std::string> Names() const;
    // Counts changes, so caches know when to drop images.
    uint64_t version() const { return version_; }

    static RecipeBook& Shared();

private:
    std::map<std::string, SpriteRecipe, std::less<>> recipes_;
    uint64_t version_ = 0;
};

// A straight-alpha RGBA image, 8 bits a channel, rows top to bottom, bytes in R, G, B, A order.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The colour at (x, y) from the top left, as 0..255 channels packed 0xRRGGBBAA.
    uint32_t At(int x, int y) const;
};

// Draws a recipe at scale times its natural size with anti-aliased edges.
PixelImage Rasterize(const SpriteRecipe& recipe, float scale = 1.0f);

} // namespace tv::sdl
