/*
 * Builds sprites from lists of shapes and paints them into pixel images on the CPU. The builder
 * methods append a shape to a recipe and return a reference to it for further settings, and the
 * book keeps recipes by name with a counter that moves on each accepted one. Rasterize takes the
 * shapes in list order, so later ones cover earlier ones. Bounds tells it which pixels to visit,
 * Distance how far each lies from the edge, and Blend lays the resulting coverage over a
 * premultiplied float buffer. That buffer is turned into straight-alpha bytes at the end.
 */
#include "platform/sdl/SpriteRecipe.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace tv::sdl {

// Takes radii but stores the full size, so rx 10 and ry 5 give 20 by 10. The reference points into
// the shapes vector and the next added shape may move it, so finish Outline, Gradient or Rotate
// before adding another.
Shape& SpriteRecipe::Ellipse(Vector2 centre, float rx, float ry, Color fill) {
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::Ellipse;
    s.centre = centre;
    s.size = {rx * 2.0f, ry * 2.0f};
    s.fill = fill;
    return s;
}

Shape& SpriteRecipe::RoundRect(Vector2 centre, Vector2 size, float corner, Color fill) {
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::RoundRect;
    s.centre = centre;
    s.size = size;
    // Half the shorter side is the largest radius that fits: a 40 by 20 panel with corner 15 gets
    // 10.
    s.corner = std::min(corner, std::min(size.x, size.y) * 0.5f);
    s.fill = fill;
    return s;
}

Shape& SpriteRecipe::Polygon(std::vector<Vector2> points, Color fill) {
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::Polygon;
    Vector2 sum{};
    for (Vector2 p : points) {
        sum += p;
    }
    // The mean of the vertices is the point Rotate turns about; it must be taken before the points
    // are moved away.
    s.centre = points.empty() ? Vector2{} : sum / static_cast<float>(points.size());
    s.path = std::move(points);
    s.fill = fill;
    return s;
}

Shape& SpriteRecipe::Star(Vector2 centre, float outer, float inner, int points, Color fill, float rotation) {
    std::vector<Vector2> path;
    // Outer and inner vertices alternate, so a 5-point star has 10 of them, 36 degrees apart.
    // Fewer than 2 points are raised to 2.
    const int n = std::max(points, 2) * 2;
    for (int i = 0; i < n; ++i) {
        // With y pointing down, minus 90 degrees puts the first tip straight up when rotation is
        // 0.
        const float a = (rotation - 90.0f) * kDeg2Rad + kPi * static_cast<float>(i) / (n / 2.0f);
        const float r = (i % 2 == 0) ? outer : inner;
        path.push_back({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r});
    }
    Shape& s = Polygon(std::move(path), fill);
    // Replaces the average from Polygon, which carries rounding error, with the exact centre.
    s.centre = centre;
    return s;
}

// The line colour goes into fill, so a stroke is painted and shaded by the same code as a filled
// shape.
Shape& SpriteRecipe::Stroke(std::vector<Vector2> points, float width, Color colour) {
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::Stroke;
    Vector2 sum{};
    for (Vector2 p : points) {
        sum += p;
    }
    s.centre = points.empty() ? Vector2{} : sum / static_cast<float>(points.size());
    s.path = std::move(points);
    s.thickness = width;
    s.fill = colour;
    return s;
}

Shape& SpriteRecipe::Arc(Vector2 centre, float r, float fromDeg, float toDeg, float width, Color colour) {
    std::vector<Vector2> path;
    // One segment for about every 8 degrees, and at least 4: a 90 degree arc gets 11 segments and
    // 12 points. Stroke then sets the centre to the mean of those points, not to the circle's
    // centre.
    const int steps = std::max(4, static_cast<int>(std::fabs(toDeg - fromDeg) / 8.0f));
    for (int i = 0; i <= steps; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / steps) * kDeg2Rad;
        path.push_back({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r});
    }
    return Stroke(std::move(path), width, colour);
}

// r is the middle of the band: r 20 with band 4 covers radii 18 to 22.
Shape& SpriteRecipe::Ring(Vector2 centre, float r, float band, Color colour) {
    Shape& s = shapes.emplace_back();
    s.kind = ShapeKind::Ring;
    s.centre = centre;
    s.size = {r * 2.0f, r * 2.0f};
    s.thickness = band;
    s.fill = colour;
    return s;
}

// A refused recipe leaves both the book and its version as they were, so caches keep their images.
void RecipeBook::Add(SpriteRecipe recipe) {
    if (recipe.name.empty() || recipe.width <= 0 || recipe.height <= 0) {
        Log::Error("RecipeBook: a recipe needs a name and a size");
        return;
    }
    // A copy, so the stored recipe still carries its own name after the move.
    std::string key = recipe.name;
    recipes_[std::move(key)] = std::move(recipe);
    ++version_;
}

// Looks up by view without building a string. Map nodes stay put, so the pointer survives later
// adds, but replacing a recipe of the same name changes what it points to.
const SpriteRecipe* RecipeBook::Find(std::string_view name) const {
    auto it = recipes_.find(name);
    return it == recipes_.end() ? nullptr : &it->second;
}

std::vector<std::string> RecipeBook::Names() const {
    std::vector<std::string> names;
    names.reserve(recipes_.size());
    for (const auto& [name, recipe] : recipes_) {
        names.push_back(name);
    }
    return names;
}

// Built on the first call. Add and Find take no lock, so changes from several threads need one
// outside.
RecipeBook& RecipeBook::Shared() {
    static RecipeBook book;
    return book;
}

// Points outside the image read as 0, transparent black, so callers may probe past the edges.
uint32_t PixelImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

namespace {

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// Projects p onto the line and clamps to the segment, so beyond an end the distance is to the end
// point, which makes caps round. From (0,0)-(10,0) to (13,4), h goes from 1.3 to 1 and the result
// is 5. A segment of no length measures to a.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 pa = p - a;
    const Vector2 ba = b - a;
    const float len = Dot(ba, ba);
    const float h = len > 0.0f ? std::clamp(Dot(pa, ba) / len, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * h).Magnitude();
}

// Signed distance in pixels from p to the shape's edge, negative inside; p is already in the shape's
// unrotated frame with the centre at the origin (paths stay in recipe coordinates).
float Distance(const Shape& s, Vector2 p, Vector2 pAbs) {
    switch (s.kind) {
    case ShapeKind::Ellipse: {
        const float rx = std::max(s.size.x * 0.5f, 1e-3f);
        const float ry = std::max(s.size.y * 0.5f, 1e-3f);
        if (std::fabs(rx - ry) < 1e-3f) {
            return p.Magnitude() - rx;
        }
        // An estimate that is good near the edge, where coverage is decided. With radii 20 and 10
        // and p at (22,0), k0 is 1.1 and k1 is 0.055, giving 2. At the centre k1 is 0, so the
        // smaller radius stands in.
        const float k0 = Vector2{p.x / rx, p.y / ry}.Magnitude();
        const float k1 = Vector2{p.x / (rx * rx), p.y / (ry * ry)}.Magnitude();
        return k1 > 1e-6f ? k0 * (k0 - 1.0f) / k1 : -std::min(rx, ry);
    }
    case ShapeKind::RoundRect: {
        const float r = s.corner;
        // Measures from an inner box shrunk by the corner radius, then takes the radius off again.
        // For 40 by 20 with corner 5 and p at (22,0), qx is 7 and qy is -5, giving 7 - 5 = 2.
        const float qx = std::fabs(p.x) - s.size.x * 0.5f + r;
        const float qy = std::fabs(p.y) - s.size.y * 0.5f + r;
        const float outside = Vector2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.Magnitude();
        return outside + std::min(std::max(qx, qy), 0.0f) - r;
    }
    case ShapeKind::Ring:
        return std::fabs(p.Magnitude() - s.size.x * 0.5f) - s.thickness * 0.5f;
    case ShapeKind::Stroke: {
        float d = std::numeric_limits<float>::max();
        // A single point has no segment for the loop below, so it becomes a round dot as wide as
        // the line.
        if (s.path.size() == 1) {
            d = (pAbs - s.path[0]).Magnitude();
        }
        for (size_t i = 1; i < s.path.size(); ++i) {
            d = std::min(d, SegmentDistance(pAbs, s.path[i - 1], s.path[i]));
        }
        return d - s.thickness * 0.5f;
    }
    case ShapeKind::Polygon: {
        const auto& v = s.path;
        if (v.size() < 3) {
            return std::numeric_limits<float>::max();
        }
        // Keeps the squared distance to the nearest edge and takes one root at the end. The sign
        // flips at each edge crossing, so an odd count means inside; vertex order does not matter,
        // and areas enclosed twice count as outside.
        float d = Dot(pAbs - v[0], pAbs - v[0]);
        float sign = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const Vector2 e = v[j] - v[i];
            const Vector2 w = pAbs - v[i];
            const float h = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-9f), 0.0f, 1.0f);
            const Vector2 b = w - e * h;
            d = std::min(d, Dot(b, b));
            // One test includes the end and the other excludes it, so a vertex shared by two edges
            // is not counted twice.
            const bool c1 = pAbs.y >= v[i].y;
            const bool c2 = pAbs.y < v[j].y;
            const bool c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
                sign = -sign;
            }
        }
        return sign * std::sqrt(d);
    }
    }
    return std::numeric_limits<float>::max();
}

// Bounding box of the shape in recipe pixels, outline and rotation included.
void Bounds(const Shape& s, float& x0, float& y0, float& x1, float& y1) {
    // The extra 2 pixels leave room for the soft edge. Rasterize takes the same 2 off for its
    // gradient span, so change both together.
    float reach = s.outline + 2.0f;
    if (s.kind == ShapeKind::Stroke || s.kind == ShapeKind::Polygon) {
        x0 = y0 = std::numeric_limits<float>::max();
        x1 = y1 = std::numeric_limits<float>::lowest();
        for (Vector2 p : s.path) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        reach += s.thickness * 0.5f;
    } else {
        float half = std::max(s.size.x, s.size.y) * 0.5f;
        if (s.rotation == 0.0f) {
            x0 = s.centre.x - s.size.x * 0.5f;
            x1 = s.centre.x + s.size.x * 0.5f;
            y0 = s.centre.y - s.size.y * 0.5f;
            y1 = s.centre.y + s.size.y * 0.5f;
        } else {
            // Slightly more than the square root of 2, so the box holds the shape at any angle: 40
            // by 20 reaches 28.3 from the centre.
            half *= 1.4143f;
            x0 = s.centre.x - half;
            x1 = s.centre.x + half;
            y0 = s.centre.y - half;
            y1 = s.centre.y + half;
        }
        if (s.kind == ShapeKind::Ring) {
            reach += s.thickness * 0.5f;
        }
    }
    x0 -= reach;
    y0 -= reach;
    x1 += reach;
    y1 += reach;
}

// Colour already multiplied by alpha, so the empty black buffer adds no dark fringe to soft edges.
struct Premul {
    float r, g, b, a;
};

// Lays c over dst. Opaque white at coverage 0.5 on an empty pixel stores 0.5 in all four fields,
// which later divides back to white at half alpha.
void Blend(Premul& dst, Color c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0.0f) {
        return;
    }
    dst.r = c.r * a + dst.r * (1.0f - a);
    dst.g = c.g * a + dst.g * (1.0f - a);
    dst.b = c.b * a + dst.b * (1.0f - a);
    dst.a = a + dst.a * (1.0f - a);
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

// Scales outside 0.05 to 16 are pulled into that range, and each side is at least one pixel
// however small the recipe.
PixelImage Rasterize(const SpriteRecipe& recipe, float scale) {
    scale = std::clamp(scale, 0.05f, 16.0f);
    PixelImage image;
    image.width = std::max(1, static_cast<int>(std::lround(recipe.width * scale)));
    image.height = std::max(1, static_cast<int>(std::lround(recipe.height * scale)));
    std::vector<Premul> buffer(static_cast<size_t>(image.width) * image.height, Premul{0, 0, 0, 0});
    const float inv = 1.0f / scale;

    // Rows [rowBegin, rowEnd) with every shape in order; bands of rows are independent.
    auto paintRows = [&](int rowBegin, int rowEnd) {
        // Every band walks the whole list, so each pixel gets its layers in the same order as on
        // one thread.
        for (const Shape& s : recipe.shapes) {
            float bx0, by0, bx1, by1;
            Bounds(s, bx0, by0, bx1, by1);
            const int px0 = std::max(0, static_cast<int>(std::floor(bx0 * scale)));
            // Clipping to the band's own rows keeps threads from writing the same pixel, which is
            // why the buffer needs no lock.
            const int py0 = std::max(rowBegin, static_cast<int>(std::floor(by0 * scale)));
            const int px1 = std::min(image.width - 1, static_cast<int>(std::ceil(bx1 * scale)));
            const int py1 = std::min(rowEnd - 1, static_cast<int>(std::ceil(by1 * scale)));
            // The sample is turned back by the opposite angle instead of turning the shape.
            const float rad = -s.rotation * kDeg2Rad;
            const float cr = std::cos(rad);
            const float sr = std::sin(rad);
            // Gradient span: the shape's own height.
            const float gy0 = by0 + s.outline + 2.0f;
            const float gy1 = by1 - s.outline - 2.0f;
            for (int py = py0; py <= py1; ++py) {
                for (int px = px0; px <= px1; ++px) {
                    // Sample at the pixel centre, in recipe pixels.
                    Vector2 abs{(px + 0.5f) * inv, (py + 0.5f) * inv};
                    Vector2 local = abs - s.centre;
                    if (s.rotation != 0.0f) {
                        local = {local.x * cr - local.y * sr, local.x * sr + local.y * cr};
                        // Paths are stored unrotated, so they need the turned-back point; the
                        // gradient reads it too and so turns with the shape.
                        abs = s.centre + local;
                    }
                    // Distances in output pixels so edges stay one pixel soft at any scale.
                    const float d = Distance(s, local, abs) * scale;
                    Premul& dst = buffer[static_cast<size_t>(py) * image.width + px];
                    if (s.outline > 0.0f) {
                        // The outline is painted as the whole grown shape and the fill goes on
                        // top, so a see-through fill shows the outline colour beneath.
                        const float outer = std::clamp(0.5f - (d - s.outline * scale), 0.0f, 1.0f);
                        Blend(dst, s.outlineColor, outer);
                    }
                    // On the edge coverage is 0.5; it reaches 1 half a pixel inside and 0 half a
                    // pixel outside.
                    const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                    if (cover > 0.0f) {
                        Color c = s.fill;
                        if (s.gradient && gy1 > gy0) {
                            c = Mix(s.fill, s.fillBottom,
                                    std::clamp((abs.y - gy0) / (gy1 - gy0), 0.0f, 1.0f));
                        }
                        Blend(dst, c, cover);
                    }
                }
            }
        }
    };
    // Large pictures (backgrounds, full-screen panels) are painted in bands on several threads, so
    // the first frame of a big window does not wait on one core.
    constexpr int kPixelsPerBand = 128 * 128;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 512 by 512 asks for 16 bands and gets at most 8, or fewer on fewer cores. Under 32768 pixels
    // the calling thread does it all.
    const int bands = std::clamp(image.width * image.height / kPixelsPerBand, 1, std::min(cores, 8));
    if (bands <= 1) {
        paintRows(0, image.height);
    } else {
        std::vector<std::thread> workers;
        // Rounded up so no row is left over: 300 rows in 8 bands makes 38 each and 34 in the last.
        // With very few rows the later bands are empty and get no thread.
        const int rowsPerBand = (image.height + bands - 1) / bands;
        for (int b = 1; b < bands; ++b) {
            const int begin = b * rowsPerBand;
            const int end = std::min(image.height, begin + rowsPerBand);
            if (begin < end) {
                workers.emplace_back(paintRows, begin, end);
            }
        }
        paintRows(0, std::min(image.height, rowsPerBand));
        // The workers write to the local buffer by reference, so all must finish before it is read
        // below.
        for (std::thread& w : workers) {
            w.join();
        }
    }

    image.rgba.resize(buffer.size() * 4);
    for (size_t i = 0; i < buffer.size(); ++i) {
        const Premul& p = buffer[i];
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        // Undoes the premultiplying; nearly clear pixels become black instead of dividing by
        // almost zero.
        const float un = a > 1e-4f ? 1.0f / a : 0.0f;
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        image.rgba[i * 4 + 0] = byte(p.r * un);
        image.rgba[i * 4 + 1] = byte(p.g * un);
        image.rgba[i * 4 + 2] = byte(p.b * un);
        image.rgba[i * 4 + 3] = byte(a);
    }
    return image;
}

} // namespace tv::sdl
