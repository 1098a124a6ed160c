/*
 * Builds the game's pictures as recipes, each a named list of simple shapes, and hands them to a
 * recipe book. RegisterSpriteRecipes is the way in: it runs the Add functions group by group, then
 * reads the filled book back to record the size of each picture in the sprite catalog. Inside a
 * recipe the order of calls is the paint order, so shadows come first and glints last. Recipe
 * coordinates are pixels with y growing downwards, and chained calls such as Gradient, Outline and
 * Rotate belong to the shape just added. Chapter colours come from ChapterThemeOf, and names used
 * in more than one place come from the public name functions near the end.
 */
#include "app/art/ArtRecipes.h"

#include "app/art/ChapterThemes.h"
#include "app/art/EffectRecipes.h"
#include "platform/render/Sprite.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace tv::art {

using sdl::RecipeBook;
using sdl::SpriteRecipe;

namespace {

// Shared palette. kCheek, kShadow and kGloss are partly transparent and blend with whatever the
// recipe has already painted, so moving such a shape earlier or later in a recipe changes how it
// looks.
constexpr Color kInk = Color::Hex(0x3A2E39);
constexpr Color kWhite = Color::White();
constexpr Color kCheek = Color::Hex(0xFF8FA3, 0.55f);
constexpr Color kShadow = Color(0.0f, 0.0f, 0.0f, 0.18f);
constexpr Color kGloss = Color(1.0f, 1.0f, 1.0f, 0.45f);

// Pads to two digits: "block_" with 3 gives "block_03", while 100 would simply print three digits.
// The result is cut at 47 characters, so a long prefix would lose its number and different
// pictures could end up with one name.
std::string Numbered(const char* prefix, int n) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, n);
    return buffer;
}

// Starts an empty recipe with its pixel size and scale. Size divided by ppu is the size in units:
// a head of 160 pixels at 160 is one unit wide. Screen art passes 1, so there one unit is one
// pixel.
SpriteRecipe NewRecipe(std::string name, int w, int h, float ppu = kPixelsPerUnit) {
    SpriteRecipe r;
    r.name = std::move(name);
    r.width = w;
    r.height = h;
    r.pixelsPerUnit = ppu;
    return r;
}

// A cheap deterministic sequence, so decorations sit in the same place every run.
struct Scatter {
    // The whole state of the sequence. Each draw moves it on, so adding, removing or reordering a
    // draw shifts the decorations that come after it in the same picture.
    uint32_t state;
    float Next() {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. Dropping the low 8
        // bits leaves 24, which a float holds exactly, so the result runs from 0 to just below 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    // Maps one draw linearly onto the span from a to b, and uses up exactly one step of the
    // sequence.
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Eyes, mouth and cheeks of a creature whose face spans width w around centre c.
// frame 0 looks ahead, 1 looks up, 2 blinks, 3 smiles wide.
void Face(SpriteRecipe& r, Vector2 c, float w, int style, int frame) {
    // The face is sized from w alone, so it scales with the head. A head of radius 66 passes w =
    // 99, which puts the eyes about 21.8 pixels either side of the centre with a radius of about
    // 13.9.
    const float eyeDx = w * 0.22f;
    const float eyeR = w * 0.14f;
    const Vector2 left{c.x - eyeDx, c.y - w * 0.06f};
    const Vector2 right{c.x + eyeDx, c.y - w * 0.06f};
    const bool blink = frame == 2;
    for (Vector2 e : {left, right}) {
        // Style 2 has closed eyes even when it is not blinking. Its usual eye is the upper part of
        // a circle, 200 to 340 degrees, which arches like a laugh; a blink uses the lower part, 20
        // to 160 degrees, so the two still look different. The small y shifts bring either curve
        // back near the eye's centre.
        if (blink || style == 2) {
            // Closed or happy eyes: a curved line.
            const float from = style == 2 && !blink ? 200.0f : 20.0f;
            const float to = style == 2 && !blink ? 340.0f : 160.0f;
            r.Arc({e.x, e.y + (style == 2 && !blink ? eyeR * 0.4f : -eyeR * 0.3f)}, eyeR * 0.8f, from, to,
                  w * 0.045f, kInk);
            continue;
        }
        // Both this branch and the closed one leave before the look offset is applied, so for
        // styles 1 and 2 frame 1 draws the same face as frame 0.
        if (style == 1) {
            // Sleepy: a white eye under a heavy lid line.
            r.Ellipse(e, eyeR, eyeR * 0.85f, kWhite).Outline(w * 0.02f, kInk);
            r.Circle({e.x, e.y + eyeR * 0.3f}, eyeR * 0.5f, kInk);
            r.Arc({e.x, e.y + eyeR * 0.35f}, eyeR * 1.05f, 200.0f, 340.0f, w * 0.05f, kInk);
            continue;
        }
        // Negative moves the pupil up, since y grows downwards. The shift is small enough to keep
        // the pupil within the white: its centre ends about 0.21 of the eye radius from the
        // middle, and with its own 0.62 it reaches 0.83. The glint gets the same offset so that it
        // travels with the pupil.
        const float look = frame == 1 ? -eyeR * 0.3f : 0.0f;
        r.Circle(e, eyeR, kWhite).Outline(w * 0.02f, kInk);
        r.Circle({e.x + eyeR * 0.1f, e.y + eyeR * 0.12f + look}, eyeR * 0.62f, kInk);
        if (style == 3) {
            r.Star({e.x + eyeR * 0.1f, e.y + eyeR * 0.12f + look}, eyeR * 0.5f, eyeR * 0.22f, 4, kWhite);
        } else {
            r.Circle({e.x - eyeR * 0.12f, e.y - eyeR * 0.12f + look}, eyeR * 0.25f, kWhite);
        }
    }
    r.Ellipse({c.x - w * 0.36f, c.y + w * 0.12f}, w * 0.09f, w * 0.055f, kCheek);
    r.Ellipse({c.x + w * 0.36f, c.y + w * 0.12f}, w * 0.09f, w * 0.055f, kCheek);
    // The mouth depends only on the frame, whatever the eye style, so the open smile of frame 3
    // also appears under sleepy or closed eyes.
    if (frame == 3) {
        r.Ellipse({c.x, c.y + w * 0.17f}, w * 0.1f, w * 0.08f, Color::Hex(0xC2454F)).Outline(w * 0.02f, kInk);
    } else {
        r.Arc({c.x, c.y + w * 0.08f}, w * 0.1f, 30.0f, 150.0f, w * 0.035f, kInk);
    }
}

// A round, outlined, shaded ball: the base of heads, body parts and food.
void Ball(SpriteRecipe& r, Vector2 c, float radius, Color body, Color dark) {
    // The shadow goes down first and sits slightly low so that the circle covers most of it. The
    // gloss comes last and is placed up and to the left, which sets the light direction shared by
    // heads, tails and the food icon.
    r.Ellipse({c.x, c.y + radius * 0.08f}, radius * 0.98f, radius * 0.95f, kShadow);
    r.Circle(c, radius, Shade(body, 1.12f)).Gradient(Shade(body, 0.9f)).Outline(radius * 0.07f, dark);
    r.Ellipse({c.x - radius * 0.3f, c.y - radius * 0.42f}, radius * 0.38f, radius * 0.22f, kGloss)
        .Rotate(-25.0f);
}

// ---- play field ----

struct Skin {
    Color body;
    Color dark;
    int accessory; // 0 none, 1 ears, 2 horns, 3 crown, 4 leaf, 5 antenna, 6 bow, 7 hat
    // Eye style passed on to Face: 1 is sleepy, 2 is closed and happy, 3 has a star-shaped glint,
    // and other values get open eyes with a round glint.
    int style;
};

// The position in this table is the skin number minus 100, so reordering rows would give existing
// skins another look. Row 4, for example, is skin 104: purple, with horns (2) and sleepy eyes (1).
// A new row also needs the loop bound in AddHeads raised.
constexpr Skin kSkins[15] = {
    {Color::Hex(0x7BD36B), Color::Hex(0x3E8F45), 0, 0}, {Color::Hex(0xFFB347), Color::Hex(0xB86B12), 1, 0},
    {Color::Hex(0x6EC6FF), Color::Hex(0x2A78B8), 5, 3}, {Color::Hex(0xFF7FAF), Color::Hex(0xB8406E), 6, 2},
    {Color::Hex(0xB48CFF), Color::Hex(0x6848B0), 2, 1}, {Color::Hex(0xFFE066), Color::Hex(0xB59212), 3, 0},
    {Color::Hex(0x4FD1AE), Color::Hex(0x1E8A6E), 4, 2}, {Color::Hex(0xFF6B5A), Color::Hex(0xAE3325), 2, 0},
    {Color::Hex(0xF5F5F5), Color::Hex(0x8A8A9A), 1, 1}, {Color::Hex(0x5B6BD6), Color::Hex(0x2B3685), 7, 0},
    {Color::Hex(0xA7E06A), Color::Hex(0x5C8F22), 5, 2}, {Color::Hex(0xFFA07A), Color::Hex(0xB55A38), 6, 3},
    {Color::Hex(0x8FE3F0), Color::Hex(0x3A9AAA), 3, 1}, {Color::Hex(0x444A5A), Color::Hex(0x15181F), 2, 3},
    {Color::Hex(0xFFD1DC), Color::Hex(0xC77A8E), 7, 2},
};

// Places an accessory relative to the head's centre and radius, with parts reaching inside the
// circle so that the ball painted afterwards hides where they join. Paired parts are drawn by one
// loop with sx as the side, -1 for left and 1 for right. Accessory 0 falls through to the default
// and draws nothing.
void Accessory(SpriteRecipe& r, Vector2 c, float radius, const Skin& s) {
    const float lw = radius * 0.06f;
    switch (s.accessory) {
    case 1: // round ears
        for (float sx : {-1.0f, 1.0f}) {
            r.Circle({c.x + sx * radius * 0.62f, c.y - radius * 0.72f}, radius * 0.28f, s.body)
                .Outline(lw, s.dark);
            r.Circle({c.x + sx * radius * 0.62f, c.y - radius * 0.72f}, radius * 0.14f, kCheek);
        }
        break;
    case 2: // little horns
        for (float sx : {-1.0f, 1.0f}) {
            r.Polygon({{c.x + sx * radius * 0.35f, c.y - radius * 0.75f},
                       {c.x + sx * radius * 0.72f, c.y - radius * 1.12f},
                       {c.x + sx * radius * 0.66f, c.y - radius * 0.6f}},
                      Color::Hex(0xFFF1C9))
                .Outline(lw, s.dark);
        }
        break;
    case 3: // crown
        r.Polygon({{c.x - radius * 0.45f, c.y - radius * 0.78f},
                   {c.x - radius * 0.5f, c.y - radius * 1.15f},
                   {c.x - radius * 0.22f, c.y - radius * 0.95f},
                   {c.x, c.y - radius * 1.22f},
                   {c.x + radius * 0.22f, c.y - radius * 0.95f},
                   {c.x + radius * 0.5f, c.y - radius * 1.15f},
                   {c.x + radius * 0.45f, c.y - radius * 0.78f}},
                  Color::Hex(0xFFD23F))
            .Outline(lw, Color::Hex(0xB8860B));
        r.Circle({c.x, c.y - radius * 0.92f}, radius * 0.08f, Color::Hex(0xFF5C7A));
        break;
    case 4: // leaf sprout
        r.Stroke({{c.x, c.y - radius * 0.9f}, {c.x + radius * 0.05f, c.y - radius * 1.15f}}, lw * 1.2f,
                 Color::Hex(0x3E8F45));
        r.Ellipse({c.x + radius * 0.25f, c.y - radius * 1.15f}, radius * 0.25f, radius * 0.12f,
                  Color::Hex(0x8EE07A))
            .Outline(lw * 0.8f, Color::Hex(0x3E8F45))
            .Rotate(-20.0f);
        break;
    case 5: // antenna
        for (float sx : {-1.0f, 1.0f}) {
            r.Stroke({{c.x + sx * radius * 0.25f, c.y - radius * 0.85f},
                      {c.x + sx * radius * 0.45f, c.y - radius * 1.2f}},
                     lw, s.dark);
            r.Circle({c.x + sx * radius * 0.45f, c.y - radius * 1.2f}, radius * 0.12f, Color::Hex(0xFFE066))
                .Outline(lw * 0.8f, s.dark);
        }
        break;
    case 6: // bow
        r.Polygon({{c.x + radius * 0.3f, c.y - radius * 0.85f},
                   {c.x + radius * 0.05f, c.y - radius * 1.1f},
                   {c.x + radius * 0.05f, c.y - radius * 0.65f}},
                  Color::Hex(0xFF5C8A))
            .Outline(lw * 0.8f, Color::Hex(0xB02A55));
        r.Polygon({{c.x + radius * 0.3f, c.y - radius * 0.85f},
                   {c.x + radius * 0.58f, c.y - radius * 1.1f},
                   {c.x + radius * 0.58f, c.y - radius * 0.62f}},
                  Color::Hex(0xFF5C8A))
            .Outline(lw * 0.8f, Color::Hex(0xB02A55));
        r.Circle({c.x + radius * 0.3f, c.y - radius * 0.85f}, radius * 0.09f, Color::Hex(0xFF8FB0));
        break;
    case 7: // little hat
        r.RoundRect({c.x, c.y - radius * 0.8f}, {radius * 1.2f, radius * 0.16f}, radius * 0.08f,
                    Color::Hex(0x3A3F58));
        r.RoundRect({c.x, c.y - radius * 1.02f}, {radius * 0.7f, radius * 0.45f}, radius * 0.1f,
                    Color::Hex(0x3A3F58));
        r.RoundRect({c.x, c.y - radius * 0.88f}, {radius * 0.7f, radius * 0.1f}, 0.0f, Color::Hex(0xFF6B5A));
        break;
    default:
        break;
    }
}

void AddHeads(RecipeBook& book) {
    // Makes 60 pictures, four frames for each of the 15 skins, named head_100_0 to head_114_3.
    for (int i = 0; i < 15; ++i) {
        const Skin& s = kSkins[i];
        for (int frame = 0; frame < 4; ++frame) {
            SpriteRecipe r = NewRecipe(HeadSprite(100 + i, frame), 160, 160, 160.0f);
            // The centre lies 10 pixels below the middle of the picture to leave room for
            // accessories. The antenna knob is the tallest: 90 - 1.32 * 66 puts its top near y =
            // 3, while the ball's lower edge is at 156. A larger radius or a higher centre would
            // cut it off.
            const Vector2 c{80.0f, 90.0f};
            const float radius = 66.0f;
            // The accessory has to come before the ball, which covers its base, and the face after
            // the ball, which would otherwise paint over it.
            Accessory(r, c, radius, s);
            Ball(r, c, radius, s.body, s.dark);
            Face(r, {c.x, c.y + 4.0f}, radius * 1.5f, s.style, frame);
            book.Add(std::move(r));
        }
    }
}

void AddTails(RecipeBook& book) {
    for (int ch = 0; ch < kChapterCount; ++ch) {
        const ChapterTheme& t = ChapterThemeOf(ch);
        SpriteRecipe r = NewRecipe(TailSprite(ch), 128, 128);
        Ball(r, r.Centre(), 56.0f, t.body, t.bodyDark);
        // A pattern per chapter so each chapter's tail reads differently, not only by colour.
        const Vector2 c = r.Centre();
        // The pattern repeats every fourth chapter, so chapters 1 and 5 both get the arc and
        // differ by colour alone. It is painted after the ball and stays well inside its radius of
        // 56, leaving the outline untouched.
        switch (ch % 4) {
        case 0:
            r.Circle({c.x + 16, c.y + 14}, 9, Shade(t.body, 0.85f));
            r.Circle({c.x - 18, c.y + 20}, 6, Shade(t.body, 0.85f));
            break;
        case 1:
            r.Arc(c, 34, 20, 160, 7, Shade(t.body, 1.3f));
            break;
        case 2:
            r.Star({c.x + 6, c.y + 10}, 16, 7, 5, Shade(t.body, 1.35f));
            break;
        default:
            r.Ring(c, 30, 6, Shade(t.body, 0.85f));
            break;
        }
        book.Add(std::move(r));
    }
}

void AddBlocks(RecipeBook& book) {
    for (int ch = 0; ch < kChapterCount; ++ch) {
        const ChapterTheme& t = ChapterThemeOf(ch);
        // White body so the block colour of its number shows through the tint.
        SpriteRecipe r = NewRecipe(BlockSprite(ch), 128, 128);
        // Everything on a block is white, grey or ink, so its hue comes from the tint. A coloured
        // detail added here would be mixed with the tint of each block that shows it.
        const Vector2 c = r.Centre();
        r.RoundRect({c.x, c.y + 4}, {118, 118}, 30, kShadow);
        r.RoundRect(c, {116, 116}, 28, kWhite)
            .Gradient(Color::Hex(0xD8D8D8))
            .Outline(4, Color::Hex(0x6A6A6A));
        r.RoundRect({c.x, c.y - 38}, {84, 18}, 9, Color(1, 1, 1, 0.6f));
        // Small creature features in the lower half, clear of the number in the middle.
        const float eyeY = c.y + 30;
        // The eyes sit 26 pixels either side of the centre. Themes with face style 2 get the same
        // arched, closed eyes that Face draws for that style; the other styles share one open eye
        // here.
        for (float sx : {-1.0f, 1.0f}) {
            if (t.faceStyle == 2) {
                r.Arc({c.x + sx * 26, eyeY + 4}, 7, 200, 340, 4, kInk);
            } else {
                r.Circle({c.x + sx * 26, eyeY}, 7, kInk);
                r.Circle({c.x + sx * 26 - 2, eyeY - 2}, 2.5f, kWhite);
            }
        }
        r.Arc({c.x, eyeY + 2}, 7, 30, 150, 3.5f, kInk);
        book.Add(std::move(r));
    }
}

void AddBarriers(RecipeBook& book) {
    for (int ch = 0; ch < kChapterCount; ++ch) {
        const ChapterTheme& t = ChapterThemeOf(ch);
        // The bar spans y = 5 to 43 of the 48 pixels, leaving a few rows below it for the shadow,
        // which lies 2 pixels lower and is slightly larger.
        SpriteRecipe r = NewRecipe(BarrierSprite(ch), 128, 48);
        r.RoundRect({64, 26}, {122, 40}, 14, kShadow);
        r.RoundRect({64, 24}, {120, 38}, 14, Shade(t.barrier, 1.2f))
            .Gradient(t.barrier)
            .Outline(3, Shade(t.barrier, 0.55f));
        for (float x : {30.0f, 64.0f, 98.0f}) {
            r.Circle({x, 24}, 5, Shade(t.barrier, 0.7f));
        }
        r.RoundRect({64, 14}, {100, 6}, 3, Color(1, 1, 1, 0.4f));
        book.Add(std::move(r));
    }
}

void AddObstacles(RecipeBook& book) {
    {
        SpriteRecipe r = NewRecipe("rock", 128, 128);
        const Vector2 c = r.Centre();
        r.Ellipse({c.x, c.y + 6}, 58, 54, kShadow);
        r.Polygon({{22, 70}, {30, 34}, {58, 16}, {92, 22}, {112, 52}, {108, 90}, {80, 112}, {40, 106}},
                  Color::Hex(0xB3ABA3))
            .Gradient(Color::Hex(0x857C74))
            .Outline(4, Color::Hex(0x4E4640));
        r.Ellipse({50, 40}, 16, 9, Color(1, 1, 1, 0.35f)).Rotate(-25);
        r.Circle({80, 78}, 8, Color::Hex(0x6E665F));
        r.Circle({46, 86}, 5, Color::Hex(0x6E665F));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("bar", 24, 128);
        r.RoundRect({12, 64}, {14, 124}, 7, Color::Hex(0xF2E6D0))
            .Gradient(Color::Hex(0xC9B48F))
            .Outline(3, Color::Hex(0x7A6440));
        book.Add(std::move(r));
    }
    struct WallLook {
        const char* name;
        Color face;
        Color edge;
        Color detail;
    };
    static const WallLook kWalls[] = {
        {"soil", Color::Hex(0xC48A5A), Color::Hex(0x7A4E2A), Color::Hex(0x8CD46A)},
        {"tree", Color::Hex(0x9A6B43), Color::Hex(0x5A3A20), Color::Hex(0x6CC26A)},
        {"water", Color::Hex(0x7FD3F2), Color::Hex(0x2E86B5), Color::Hex(0xE8FAFF)},
        {"stone1", Color::Hex(0xB9B3AC), Color::Hex(0x6A635C), Color::Hex(0xDAD5CF)},
        {"stone2", Color::Hex(0x9AA3B5), Color::Hex(0x4D5568), Color::Hex(0xC8CFDC)},
        {"desert", Color::Hex(0xF0CB7A), Color::Hex(0xA87F2E), Color::Hex(0xFFE7A8)},
        {"lava", Color::Hex(0x6A4A48), Color::Hex(0x2E1E1E), Color::Hex(0xFF7A2A)},
    };
    // Makes three pieces of each wall: e is 0 for the bottom end, 1 for the middle and 2 for the
    // top end.
    for (const WallLook& w : kWalls) {
        for (int e = 0; e < 3; ++e) {
            // Compares the characters; a plain == on the two pointers would compare addresses.
            // Lava follows another naming scheme that counts from 1, so its pieces are way_lava_01
            // to way_lava_03, while soil gives wall_soil_0 to wall_soil_2.
            const bool lava = std::string_view(w.name) == "lava";
            std::string name =
                lava ? Numbered("way_lava_", e + 1) : std::string("wall_") + w.name + "_" + std::to_string(e);
            // One segment is one wall step tall (4:3); the middle runs past its edges so segments join,
            // the bottom and top ends are rounded and the top wears a cap.
            SpriteRecipe r = NewRecipe(name, 96, 72);
            // An end that must join runs 24 pixels past the tile, exactly the corner radius used
            // below, so the rounding falls outside and the sides are straight at the seam. The
            // middle goes from -24 to 96 in a tile of 72; the bottom piece ends at 68 and the top
            // piece begins at 6, where the rounding shows. Changing the radius means changing
            // these overhangs too.
            const float top = e == 2 ? 6.0f : -24.0f;
            const float bottom = e == 0 ? 68.0f : 96.0f;
            const Vector2 c{48, (top + bottom) * 0.5f};
            // Only the bottom end casts a shadow: a shadow under every segment would show each seam.
            if (e == 0) {
                r.RoundRect({c.x, c.y + 3}, {84, bottom - top}, 24, kShadow);
            }
            r.RoundRect(c, {82, bottom - top}, 24, Shade(w.face, 1.08f))
                .Gradient(Shade(w.face, 0.82f))
                .Outline(4, w.edge);
            // The highlight stops 15 pixels short of the shape at either end. For the middle piece
            // that is y = -9 to 81, still past both tile edges, so the streak continues from
            // segment to segment.
            r.RoundRect({30, c.y}, {12, bottom - top - 30}, 6, Color(1, 1, 1, 0.25f));
            if (lava) {
                // Glowing cracks; the segment's glow child lights over them.
                r.Polygon({{36, 10}, {50, 24}, {44, 40}, {60, 56}, {54, 36}, {64, 24}, {48, 8}}, w.detail);
                r.Circle({62, 52}, 5, Color::Hex(0xFFC14A));
                r.Circle({34, 48}, 3.5f, Color::Hex(0xFFC14A));
            } else if (std::string_view(w.name) == "water") {
                r.Arc({48, 24}, 12, 200, 340, 4, w.detail);
                r.Arc({44, 52}, 10, 200, 340, 4, w.detail);
            } else {
                r.Circle({60, 22}, 6, Shade(w.face, 0.75f));
                r.Circle({38, 50}, 5, Shade(w.face, 0.75f));
            }
            // Only the top end wears the cap, and lava has none because it spends its detail
            // colour on the cracks. The cap overlaps the rounded top at y = 6 and, outline
            // included, still fits inside the picture.
            if (e == 2 && !lava) {
                r.Ellipse({48, 12}, 38, 10, w.detail).Outline(3, Shade(w.detail, 0.6f));
            }
            book.Add(std::move(r));
        }
    }
    {
        SpriteRecipe r = NewRecipe("lava_glow", 96, 96);
        // Three circles that shrink while their alpha grows, 0.25, 0.45 and 0.8, build up a soft
        // falloff from a bright core without needing a radial gradient.
        r.Circle({48, 48}, 44, Color::Hex(0xFF6A00, 0.25f));
        r.Circle({48, 48}, 30, Color::Hex(0xFF9A2A, 0.45f));
        r.Circle({48, 48}, 16, Color::Hex(0xFFE07A, 0.8f));
        book.Add(std::move(r));
    }
}

void AddPickups(RecipeBook& book) {
    {
        SpriteRecipe r = NewRecipe("item_star", 128, 128);
        r.Star({64, 68}, 58, 26, 5, kShadow);
        r.Star({64, 64}, 56, 25, 5, Color::Hex(0xFFE45C))
            .Gradient(Color::Hex(0xFFB020))
            .Outline(5, Color::Hex(0xC77800));
        r.Ellipse({50, 44}, 12, 7, kGloss).Rotate(-30);
        r.Circle({54, 68}, 5, kInk);
        r.Circle({74, 68}, 5, kInk);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("item_godmode", 128, 128);
        r.Polygon({{64, 10}, {112, 28}, {106, 78}, {64, 118}, {22, 78}, {16, 28}}, Color::Hex(0x8FD8FF))
            .Gradient(Color::Hex(0x3C8CE0))
            .Outline(5, Color::Hex(0x1E4F9A));
        r.Polygon({{64, 26}, {96, 38}, {92, 74}, {64, 100}}, Color(1, 1, 1, 0.3f));
        r.Star({64, 62}, 22, 10, 5, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("item_fire", 128, 128);
        r.Polygon(
             {{64, 8}, {84, 38}, {104, 46}, {108, 82}, {88, 114}, {40, 114}, {20, 82}, {28, 50}, {46, 40}},
             Color::Hex(0xFF9A2A))
            .Gradient(Color::Hex(0xFF4A2A))
            .Outline(5, Color::Hex(0xA8240E));
        r.Polygon({{64, 44}, {80, 70}, {82, 96}, {64, 108}, {46, 96}, {48, 70}}, Color::Hex(0xFFE07A));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("item_booster", 128, 128);
        r.Circle({64, 64}, 54, Color::Hex(0xC1F27A))
            .Gradient(Color::Hex(0x5CC23C))
            .Outline(5, Color::Hex(0x2E7A1E));
        // Draws two upward chevrons from one outline. Each is 26 pixels tall, so starting at 30
        // and 58 leaves a gap of 2 pixels between them.
        for (float y : {30.0f, 58.0f}) {
            r.Polygon({{64, y}, {94, y + 26}, {82, y + 26}, {64, y + 12}, {46, y + 26}, {34, y + 26}},
                      kWhite);
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("coin", 96, 96);
        r.Circle({48, 50}, 42, kShadow);
        r.Circle({48, 48}, 42, Color::Hex(0xFFE066))
            .Gradient(Color::Hex(0xF2A900))
            .Outline(4, Color::Hex(0xB07400));
        r.Circle({48, 48}, 29, Color::Hex(0xFFD23F)).Outline(3, Color::Hex(0xD08E00));
        r.RoundRect({48, 48}, {10, 30}, 5, Color::Hex(0xFFF3B0));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("fireball", 96, 96);
        r.Circle({48, 48}, 44, Color::Hex(0xFF5A1A, 0.35f));
        r.Circle({48, 48}, 32, Color::Hex(0xFF8A2A)).Outline(3, Color::Hex(0xC0300A));
        r.Circle({44, 44}, 18, Color::Hex(0xFFE07A));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("shield", 192, 192);
        r.Circle({96, 96}, 90, Color::Hex(0x8FE0FF, 0.25f)).Outline(6, Color::Hex(0x5FC8FF, 0.8f));
        r.Arc({96, 96}, 74, 200, 260, 8, Color(1, 1, 1, 0.7f));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("booster_flame", 96, 128);
        // The gradient's lower colour has an alpha of only 0.2, so the flame fades out towards its
        // tip, which points down.
        r.Polygon({{20, 8}, {48, 28}, {76, 8}, {72, 70}, {48, 124}, {24, 70}}, Color::Hex(0xFFB02A, 0.85f))
            .Gradient(Color::Hex(0xFF4A2A, 0.2f));
        r.Polygon({{34, 14}, {48, 30}, {62, 14}, {58, 60}, {48, 92}, {38, 60}}, Color::Hex(0xFFF0A0, 0.9f));
        book.Add(std::move(r));
    }
    {
        // The goal line: a chequered band across the course, 6 units wide.
        SpriteRecipe r = NewRecipe("goal_line", 768, 96);
        r.RoundRect({384, 52}, {760, 80}, 20, kShadow);
        r.RoundRect({384, 48}, {760, 80}, 20, kWhite).Outline(5, kInk);
        // Only the dark squares are drawn, where column plus row is even; the white band supplies
        // the others. The 24 columns of 30.5 pixels run from x = 16 to 748, inside the band's 4 to
        // 764. The rows cover y = 10 to 46 and 50 to 86, inside its 8 to 88.
        for (int i = 0; i < 24; ++i) {
            for (int row = 0; row < 2; ++row) {
                if ((i + row) % 2 == 0) {
                    const float x = 16.0f + i * 30.5f + 15.25f;
                    r.RoundRect({x, 28.0f + row * 40.0f}, {30.5f, 36.0f}, 2, kInk);
                }
            }
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("finish_flag", 96, 160);
        r.RoundRect({20, 84}, {8, 150}, 4, Color::Hex(0x8A6A4A));
        r.Polygon({{24, 14}, {88, 34}, {24, 60}}, Color::Hex(0xFF5C7A)).Outline(3, Color::Hex(0xB02A45));
        r.Circle({20, 10}, 7, Color::Hex(0xFFD23F));
        book.Add(std::move(r));
    }
}

// The particle pictures are white throughout and differ only in shape and alpha, so a tint alone
// can decide their colour.
void AddParticles(RecipeBook& book) {
    {
        SpriteRecipe r = NewRecipe("particle_dot", 32, 32);
        r.Circle({16, 16}, 14, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("particle_star", 48, 48);
        r.Star({24, 24}, 22, 9, 5, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("particle_puff", 64, 64);
        r.Circle({32, 32}, 30, Color(1, 1, 1, 0.35f));
        r.Circle({28, 28}, 18, Color(1, 1, 1, 0.5f));
        book.Add(std::move(r));
    }
}

// ---- backgrounds ----

// Scenery motifs, drawn inside the tile so three tiles stacked show no seam.
void Motif(SpriteRecipe& r, int kind, Vector2 p, float s, const ChapterTheme& t, Scatter& rnd) {
    // Draws one decoration centred on p, with each measurement a multiple of s. Kinds 2 and 4 take
    // a draw from rnd for their rotation and the others take none, so swapping a kind in a
    // chapter's motif row also moves the decorations placed after it.
    switch (kind) {
    case 0: // flower
        for (int k = 0; k < 5; ++k) {
            const float a = k * 72.0f * kDeg2Rad;
            r.Circle({p.x + std::cos(a) * s * 0.5f, p.y + std::sin(a) * s * 0.5f}, s * 0.38f,
                     Shade(t.hill, 1.45f));
        }
        r.Circle(p, s * 0.3f, Color::Hex(0xFFE066));
        break;
    case 1: // cloud
        r.Circle({p.x - s * 0.6f, p.y}, s * 0.55f, Color(1, 1, 1, 0.75f));
        r.Circle({p.x + s * 0.1f, p.y - s * 0.3f}, s * 0.75f, Color(1, 1, 1, 0.75f));
        r.Circle({p.x + s * 0.8f, p.y + s * 0.05f}, s * 0.5f, Color(1, 1, 1, 0.75f));
        // The flat base joins the three puffs. With it the cloud spans about 1.15 s to the left
        // and 1.3 s to the right, and its top puff reaches 1.05 s upwards, the tallest of the
        // motifs; the vertical margin in SceneryTile has to stay above that.
        r.RoundRect({p.x + s * 0.1f, p.y + s * 0.2f}, {s * 2.4f, s * 0.6f}, s * 0.3f, Color(1, 1, 1, 0.75f));
        break;
    case 2: // sparkle
        r.Star(p, s * 0.5f, s * 0.14f, 4, Color(1, 1, 1, 0.8f), rnd.Range(0, 45));
        break;
    case 3: // bubble
        r.Ring(p, s * 0.45f, s * 0.08f, Color(1, 1, 1, 0.6f));
        r.Circle({p.x - s * 0.15f, p.y - s * 0.15f}, s * 0.1f, Color(1, 1, 1, 0.7f));
        break;
    case 4: // leaf
        r.Ellipse(p, s * 0.55f, s * 0.25f, Shade(t.hillDark, 1.1f)).Rotate(rnd.Range(-40, 40));
        break;
    default: // pebble
        r.Ellipse(p, s * 0.4f, s * 0.28f, Shade(t.hillDark, 1.2f));
        break;
    }
}

// Paints one background tile that can be stacked on itself. The sky is a flat colour because a
// vertical gradient would jump at each seam. The motifs argument needs three entries: the first
// two are for the banks and the third is for the middle path.
void SceneryTile(SpriteRecipe& r, const ChapterTheme& t, int seed, const int motifs[3]) {
    const float w = static_cast<float>(r.width);
    const float h = static_cast<float>(r.height);
    r.RoundRect({w / 2, h / 2}, {w, h}, 0, t.skyBottom);
    // A lighter path up the middle where the snake climbs.
    r.RoundRect({w / 2, h / 2}, {w * 0.62f, h + 40}, 0, Shade(t.skyBottom, 1.25f));
    // Banks along both sides, continuous from tile to tile.
    for (float side : {0.0f, w}) {
        // Each band is centred on a picture edge, so half of it shows: 0.12 of the width for the
        // light bank, about 92 pixels of 768, and half that for the dark strip. The extra height
        // keeps the ends of the bands out of the tile.
        r.RoundRect({side, h / 2}, {w * 0.24f, h + 200}, 0, t.hill);
        r.RoundRect({side, h / 2}, {w * 0.12f, h + 200}, 0, t.hillDark);
    }
    // The multiplier spreads neighbouring seeds far apart, with harmless unsigned wrapping, so
    // consecutive chapters do not start from nearly the same state. The same seed and theme give
    // the same tile.
    Scatter rnd{static_cast<uint32_t>(seed) * 2654435761u + 7u};
    // Round bumps on the banks, kept wholly inside the tile so stacked tiles meet without a seam.
    for (int i = 0; i < 6; ++i) {
        const float radius = w * rnd.Range(0.06f, 0.085f);
        // The margin at top and bottom is the largest possible bump radius plus 4. At 768 by 1280
        // that is about 69 pixels, which leaves about 1141 for the bumps. It has to follow the
        // upper limit of the radius range above.
        const float span = h - 2.0f * (w * 0.085f + 4.0f);
        const float top = w * 0.085f + 4.0f;
        // The quarter and three-quarter offsets make the two sides alternate on the way down: the
        // first left bump lies near y = 117 and the first right one near 212. The sideways jitter
        // of up to 6 pixels keeps them from lining up exactly.
        r.Circle({w * 0.1f + rnd.Range(-6, 6), top + span * (i + 0.25f) / 6.0f}, radius, t.hill);
        r.Circle({w * 0.9f + rnd.Range(-6, 6), top + span * (i + 0.75f) / 6.0f}, radius, t.hill);
    }
    for (int i = 0; i < 14; ++i) {
        // Every third decoration goes on the path, which makes 5 of the 14, and the other 9 go on
        // the banks.
        const bool bank = i % 3 != 0;
        float x;
        if (bank) {
            x = (i % 2 == 0) ? rnd.Range(w * 0.05f, w * 0.16f) : rnd.Range(w * 0.84f, w * 0.95f);
        } else {
            x = rnd.Range(w * 0.3f, w * 0.7f);
        }
        const float s = rnd.Range(26, 46);
        // The margin grows with the decoration's size so that nothing crosses the top or bottom
        // edge: at s = 40 the centre is at least 64 pixels in and a cloud reaches up only 42.
        // Sideways there is no such margin, and a large cloud on a bank can be cut off by the
        // picture's side.
        const float y = rnd.Range(s * 1.6f, h - s * 1.6f);
        // Even i went to the left bank and odd i to the right, so the left bank shows only the
        // first motif and the right bank only the second.
        const int kind = motifs[bank ? (i % 2) : 2];
        Motif(r, kind, {x, y}, s, t, rnd);
    }
}

void AddBackgrounds(RecipeBook& book) {
    // One row per chapter, as motif kinds: left bank, right bank, path. There are 20 rows. If the
    // chapter count grew without new rows, the extra ones would be filled with zeros and show
    // nothing but flowers; a smaller count would not compile.
    static const int kMotifs[kChapterCount][3] = {
        {0, 4, 1}, {1, 1, 2}, {0, 5, 1}, {2, 0, 2}, {4, 0, 3}, {5, 5, 1}, {0, 0, 2},
        {3, 5, 3}, {4, 4, 1}, {2, 2, 2}, {0, 3, 2}, {4, 4, 1}, {2, 5, 2}, {5, 5, 2},
        {2, 2, 2}, {1, 0, 1}, {4, 0, 3}, {3, 0, 3}, {2, 3, 2}, {2, 0, 2},
    };
    for (int ch = 0; ch < kChapterCount; ++ch) {
        SpriteRecipe r = NewRecipe(BackgroundSprite(ch), 768, 1280);
        // Seeds start at 1 for chapter 0. The decorated themes below use 101 and 141, so they get
        // arrangements of their own although they share the colours of chapters 10 and 14.
        SceneryTile(r, ChapterThemeOf(ch), ch + 1, kMotifs[ch]);
        book.Add(std::move(r));
    }
    // Decorated themes: near-white pictures that the tile and wall tints colour.
    {
        SpriteRecipe r = NewRecipe("bg_deco_0", 768, 1280);
        ChapterTheme candy = ChapterThemeOf(10);
        const int motifs[3] = {0, 3, 2};
        SceneryTile(r, candy, 101, motifs);
        // Candy stripes on the banks.
        for (int i = 0; i < 10; ++i) {
            r.RoundRect({40, 64.0f + i * 128.0f}, {60, 26}, 13, Color::Hex(0xFFFFFF, 0.7f)).Rotate(-20);
            r.RoundRect({728, 64.0f + i * 128.0f}, {60, 26}, 13, Color::Hex(0xFFFFFF, 0.7f)).Rotate(20);
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("bg_deco_1", 64, 256);
        // The strip is 20 pixels taller than its picture, so the outline across its ends falls
        // outside and only the side lines show. Its four stripes, 64 pixels apart, fill the 256
        // exactly and repeat evenly when stacked.
        r.RoundRect({32, 128}, {48, 276}, 0, Color::Hex(0xFFFFFF)).Outline(3, Color::Hex(0xD0C0D0));
        for (int i = 0; i < 4; ++i) {
            r.RoundRect({32, 32.0f + i * 64.0f}, {48, 18}, 0, Color::Hex(0xFF9AC8)).Rotate(-25);
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("bg_deco_2", 256, 256);
        r.Stroke({{128, 120}, {128, 240}}, 12, Color::Hex(0xFFFFFF));
        r.Circle({128, 96}, 72, Color::Hex(0xFF8CC6)).Outline(6, Color::Hex(0xC2458A));
        r.Arc({128, 96}, 44, 0, 300, 14, Color::Hex(0xFFFFFF, 0.9f));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("bg_deco_3", 768, 1280);
        ChapterTheme night = ChapterThemeOf(14);
        const int motifs[3] = {2, 2, 2};
        SceneryTile(r, night, 141, motifs);
        // A separate sequence for the stars, so changing their number leaves the scenery beneath
        // them alone.
        Scatter rnd{1414u};
        for (int i = 0; i < 40; ++i) {
            // The 20 pixel border is wider than the largest star radius of 5, so no star is cut at
            // the edge where tiles meet.
            r.Circle({rnd.Range(20, 748), rnd.Range(20, 1260)}, rnd.Range(2, 5),
                     Color(1, 1, 1, rnd.Range(0.4f, 0.9f)));
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("bg_deco_4", 64, 256);
        r.RoundRect({32, 128}, {48, 276}, 0, Color::Hex(0xE8E8F5)).Outline(3, Color::Hex(0x9A9AC0));
        for (int i = 0; i < 4; ++i) {
            r.Star({32, 32.0f + i * 64.0f}, 14, 6, 4, Color::Hex(0xFFFFFF));
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("bg_deco_5", 256, 256);
        r.Circle({128, 128}, 90, Color::Hex(0xFFE7A8))
            .Gradient(Color::Hex(0xF0B85A))
            .Outline(5, Color::Hex(0xC08A30));
        r.Circle({96, 104}, 18, Color::Hex(0xE0A84A));
        r.Circle({150, 160}, 26, Color::Hex(0xE0A84A));
        r.Circle({160, 92}, 10, Color::Hex(0xE0A84A));
        book.Add(std::move(r));
    }
}

// ---- screen art ----

// A stretchable panel: rounded corners stay round at any size.
SpriteRecipe Panel(std::string name, Color fill, Color fillBottom, Color edge, float corner = 36.0f) {
    SpriteRecipe r = NewRecipe(std::move(name), 128, 128, 1.0f);
    // The shadow is centred 6 pixels lower than the panel and extends to y = 127, just inside the
    // picture.
    r.RoundRect({64, 68}, {120, 118}, corner, kShadow);
    r.RoundRect({64, 62}, {118, 116}, corner, fill).Gradient(fillBottom).Outline(4, edge);
    // All four borders are the corner radius plus 8, enough to hold the whole curve, since the
    // panel's sides start at x = 5. Two borders must stay below 128, so corner has to be less than
    // 56. The toast uses 50, giving borders of 58 and a strip of 12 pixels that stretches.
    for (float& s : r.slice) {
        s = corner + 8.0f;
    }
    return r;
}

// A chunky button with a darker lip below and a gloss band on top.
SpriteRecipe Button(std::string name, Color face) {
    SpriteRecipe r = NewRecipe(std::move(name), 128, 128, 1.0f);
    const Color lip = Shade(face, 0.7f);
    // The lip is painted first and reaches y = 125 while the face ends at 113, so 12 pixels of it
    // stay visible below as the button's thickness. Lip and face share one outline colour so that
    // they read as one piece.
    r.RoundRect({64, 70}, {120, 110}, 34, lip).Outline(4, Shade(face, 0.45f));
    r.RoundRect({64, 60}, {120, 106}, 34, Shade(face, 1.15f)).Gradient(face).Outline(4, Shade(face, 0.45f));
    r.RoundRect({64, 32}, {92, 22}, 11, Color(1, 1, 1, 0.35f));
    // Entries 0 and 2 are the side borders, 1 and 3 the top and bottom ones. The gloss band ends
    // at y = 43, within the border of 46, so a taller button does not stretch it in height.
    r.slice[0] = r.slice[2] = 44.0f;
    r.slice[1] = r.slice[3] = 46.0f;
    return r;
}

SpriteRecipe Icon(std::string name, int size = 128) {
    return NewRecipe(std::move(name), size, size, 1.0f);
}

void AddScreenArt(RecipeBook& book) {
    {
        SpriteRecipe r = NewRecipe("ui_white", 8, 8, 1.0f);
        // The rectangle runs from -2 to 10 in a picture of 8, so its soft edges lie outside and
        // each pixel is fully covered. Without the overhang, stretching the picture would show a
        // faint border.
        r.RoundRect({4, 4}, {12, 12}, 0, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("ui_dim", 8, 8, 1.0f);
        r.RoundRect({4, 4}, {12, 12}, 0, Color(0.08f, 0.06f, 0.12f, 0.6f));
        book.Add(std::move(r));
    }
    book.Add(Panel("ui_panel", Color::Hex(0xFFFDF7), Color::Hex(0xFFF1DC), Color::Hex(0xB88A5A)));
    book.Add(Panel("ui_panel_blue", Color::Hex(0xE8F6FF), Color::Hex(0xCBE8FF), Color::Hex(0x4A86C0)));
    book.Add(Panel("ui_panel_dark", Color::Hex(0x3A3350, 0.92f), Color::Hex(0x2A2440, 0.92f),
                   Color::Hex(0x1A1628)));
    book.Add(
        Panel("ui_panel_header", Color::Hex(0xFF9A5C), Color::Hex(0xF2703A), Color::Hex(0xA8481E), 30.0f));
    book.Add(Panel("ui_slot", Color::Hex(0xF4E6D0), Color::Hex(0xEAD6B8), Color::Hex(0xC8A87E), 24.0f));
    book.Add(Panel("ui_toast", Color::Hex(0x2A2440, 0.85f), Color::Hex(0x2A2440, 0.85f), Color(0, 0, 0, 0.0f),
                   50.0f));
    book.Add(Button("ui_button_green", Color::Hex(0x6ED65A)));
    book.Add(Button("ui_button_blue", Color::Hex(0x4FB3F5)));
    book.Add(Button("ui_button_orange", Color::Hex(0xFFA53D)));
    book.Add(Button("ui_button_pink", Color::Hex(0xFF7FAF)));
    book.Add(Button("ui_button_yellow", Color::Hex(0xFFD23F)));
    book.Add(Button("ui_button_red", Color::Hex(0xF2595A)));
    book.Add(Button("ui_button_grey", Color::Hex(0xB5B0BA)));
    book.Add(Button("ui_button_purple", Color::Hex(0xA98BE8)));
    // The buttons the screen layers name by role.
    book.Add(Button("ui_button", Color::Hex(0x4FB3F5)));
    book.Add(Button("ui_button_play", Color::Hex(0x6ED65A)));
    book.Add(Button("ui_button_ad", Color::Hex(0xA98BE8)));
    book.Add(Button("ui_button_gold", Color::Hex(0xFFB52E)));
    {
        SpriteRecipe r = NewRecipe("ui_gauge_back", 64, 40, 1.0f);
        r.RoundRect({32, 20}, {60, 34}, 17, Color::Hex(0x2A2440, 0.55f)).Outline(3, Color(1, 1, 1, 0.9f));
        // Borders of 22 at the sides and 18 above and below leave 20 by 4 pixels to stretch. The
        // picture is only 40 tall, so swapping the two pairs would make the upper and lower
        // borders overlap.
        r.slice[0] = r.slice[2] = 22;
        r.slice[1] = r.slice[3] = 18;
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("ui_gauge_fill", 64, 40, 1.0f);
        // The fill is 56 by 28 against the 60 by 34 of ui_gauge_back, so the rim of the back stays
        // visible around it.
        r.RoundRect({32, 20}, {56, 28}, 14, Color::Hex(0xFFE066)).Gradient(Color::Hex(0xFFA020));
        r.RoundRect({32, 13}, {44, 6}, 3, Color(1, 1, 1, 0.5f));
        r.slice[0] = r.slice[2] = 18;
        r.slice[1] = r.slice[3] = 16;
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("ui_bar_back", 64, 40, 1.0f);
        r.RoundRect({32, 20}, {60, 34}, 17, Color::Hex(0x2A2440, 0.45f)).Outline(3, Color(1, 1, 1, 0.95f));
        r.slice[0] = r.slice[2] = 22;
        r.slice[1] = r.slice[3] = 18;
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = NewRecipe("ui_bar_fill", 64, 40, 1.0f);
        // Unlike the gauge fill, this one has the same rectangle, outline width and borders as
        // ui_bar_back, so at equal size it covers the back exactly. Changes to one should be made
        // to both.
        r.RoundRect({32, 20}, {60, 34}, 17, Color::Hex(0x7CE85A))
            .Gradient(Color::Hex(0x3CB43C))
            .Outline(3, Color(1, 1, 1, 0.95f));
        r.RoundRect({32, 12}, {44, 6}, 3, Color(1, 1, 1, 0.5f));
        r.slice[0] = r.slice[2] = 22;
        r.slice[1] = r.slice[3] = 18;
        book.Add(std::move(r));
    }
    {
        // The loading cover: a soft full-screen wash with a centred row of dots.
        SpriteRecipe r = NewRecipe("ui_loading", 270, 480, 1.0f);
        // Larger than the picture by 5 pixels on each side, so no soft edge shows where the cover
        // meets the screen border.
        r.RoundRect({135, 240}, {280, 490}, 0, Color::Hex(0x8FD3F5)).Gradient(Color::Hex(0xD9F2C4));
        for (int k = 0; k < 3; ++k) {
            r.Circle({105.0f + k * 30.0f, 240}, 9, Color(1, 1, 1, 0.9f))
                .Outline(2, Color::Hex(0x5A4A78, 0.5f));
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_mark_done", 48);
        r.Circle({24, 24}, 20, Color::Hex(0xFFD23F)).Outline(3, Color::Hex(0xB07400));
        r.Star({24, 24}, 12, 5, 5, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_mark_todo", 48);
        r.Circle({24, 24}, 18, Color::Hex(0xFFFFFF, 0.5f)).Outline(3, Color::Hex(0x8A8098, 0.8f));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_gold");
        r.Circle({64, 68}, 52, kShadow);
        r.Circle({64, 64}, 52, Color::Hex(0xFFE066))
            .Gradient(Color::Hex(0xF2A900))
            .Outline(5, Color::Hex(0xB07400));
        r.Circle({64, 64}, 36, Color::Hex(0xFFD23F)).Outline(4, Color::Hex(0xD08E00));
        r.Star({64, 64}, 24, 11, 5, Color::Hex(0xFFF3B0));
        book.Add(std::move(r));
    }
    // Magic beads: normal, free-play window, shop form.
    const Color beads[3] = {Color::Hex(0xB48CFF), Color::Hex(0x5CE0C0), Color::Hex(0xFF8CC6)};
    const char* beadNames[3] = {"ui_icon_bead", "ui_icon_bead_free", "ui_icon_bead_shop"};
    for (int i = 0; i < 3; ++i) {
        SpriteRecipe r = Icon(beadNames[i]);
        r.Circle({64, 68}, 50, kShadow);
        // The three beads share one drawing and differ in their base colour, from which the
        // lighter top, darker bottom and outline are derived. The second adds a yellow ring and
        // the third a small yellow badge.
        r.Circle({64, 64}, 50, Shade(beads[i], 1.3f))
            .Gradient(Shade(beads[i], 0.8f))
            .Outline(5, Shade(beads[i], 0.45f));
        r.Ellipse({48, 42}, 18, 10, Color(1, 1, 1, 0.6f)).Rotate(-30);
        r.Star({70, 70}, 18, 7, 4, kWhite);
        if (i == 1) {
            r.Ring({64, 64}, 58, 6, Color::Hex(0xFFE066));
        }
        if (i == 2) {
            r.Circle({100, 28}, 18, Color::Hex(0xFFE066)).Outline(3, Color::Hex(0xB07400));
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_food5");
        // Counts down so that the leftmost ball is painted last and lies on top. The balls are 52
        // pixels wide but only 30 apart, so they overlap like a snake's body; the middle one sits
        // 10 pixels lower.
        for (int i = 2; i >= 0; --i) {
            const ChapterTheme& t = ChapterThemeOf(0);
            Ball(r, {34.0f + i * 30.0f, 64.0f + (i % 2) * 10.0f}, 26, t.body, t.bodyDark);
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_fire");
        // Repeats the shapes and colours of item_fire at screen scale. The points are copied, so a
        // change to the pickup has to be made here as well for the two to match.
        r.Polygon(
             {{64, 8}, {84, 38}, {104, 46}, {108, 82}, {88, 114}, {40, 114}, {20, 82}, {28, 50}, {46, 40}},
             Color::Hex(0xFF9A2A))
            .Gradient(Color::Hex(0xFF4A2A))
            .Outline(5, Color::Hex(0xA8240E));
        r.Polygon({{64, 44}, {80, 70}, {82, 96}, {64, 108}, {46, 96}, {48, 70}}, Color::Hex(0xFFE07A));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_god");
        r.Polygon({{64, 10}, {112, 28}, {106, 78}, {64, 118}, {22, 78}, {16, 28}}, Color::Hex(0x8FD8FF))
            .Gradient(Color::Hex(0x3C8CE0))
            .Outline(5, Color::Hex(0x1E4F9A));
        r.Star({64, 62}, 24, 11, 5, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_jump");
        r.Circle({64, 64}, 54, Color::Hex(0xFFE066))
            .Gradient(Color::Hex(0xFFB020))
            .Outline(5, Color::Hex(0xB07400));
        r.Polygon({{64, 24}, {98, 62}, {76, 62}, {76, 100}, {52, 100}, {52, 62}, {30, 62}}, kWhite)
            .Outline(3, Color::Hex(0xB07400));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_settings");
        r.Star({64, 64}, 54, 42, 8, Color::Hex(0xB5C0D0)).Outline(5, Color::Hex(0x5A6578));
        r.Circle({64, 64}, 20, Color::Hex(0x5A6578));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_shop");
        r.Arc({64, 46}, 22, 180, 360, 8, Color::Hex(0xA8481E));
        r.RoundRect({64, 78}, {90, 72}, 16, Color::Hex(0xFF9A5C))
            .Gradient(Color::Hex(0xF2703A))
            .Outline(5, Color::Hex(0xA8481E));
        r.Star({64, 80}, 18, 8, 5, Color::Hex(0xFFE066));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_castle");
        r.RoundRect({64, 82}, {84, 60}, 6, Color::Hex(0xE8DCC8)).Outline(5, Color::Hex(0x8A6A4A));
        for (float x : {30.0f, 98.0f}) {
            r.RoundRect({x, 66}, {26, 92}, 4, Color::Hex(0xF2E8D8)).Outline(5, Color::Hex(0x8A6A4A));
            r.Polygon({{x - 18, 22}, {x, 2}, {x + 18, 22}}, Color::Hex(0xFF6B5A))
                .Outline(4, Color::Hex(0xA83A2A));
        }
        r.RoundRect({64, 94}, {24, 36}, 12, Color::Hex(0x8A6A4A));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_wheel");
        r.Circle({64, 64}, 54, Color::Hex(0xFFFFFF)).Outline(6, Color::Hex(0xB07400));
        const Color seg[4] = {Color::Hex(0xFF7FAF), Color::Hex(0x6EC6FF), Color::Hex(0xFFD23F),
                              Color::Hex(0x7BD36B)};
        // Each wedge gets one extra point halfway along its rim. The straight edges then stay
        // within about 1 pixel of the true circle at radius 50, against nearly 4 without it. Four
        // colours over eight wedges give opposite wedges the same colour.
        for (int i = 0; i < 8; ++i) {
            const float a0 = i * 45.0f * kDeg2Rad;
            const float a1 = (i + 1) * 45.0f * kDeg2Rad;
            r.Polygon({{64, 64},
                       {64 + std::cos(a0) * 50, 64 + std::sin(a0) * 50},
                       {64 + std::cos((a0 + a1) / 2) * 50, 64 + std::sin((a0 + a1) / 2) * 50},
                       {64 + std::cos(a1) * 50, 64 + std::sin(a1) * 50}},
                      seg[i % 4]);
        }
        r.Circle({64, 64}, 12, Color::Hex(0xFFE066)).Outline(4, Color::Hex(0xB07400));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_gift");
        r.RoundRect({64, 80}, {88, 64}, 10, Color::Hex(0xFF7FAF)).Outline(5, Color::Hex(0xB8406E));
        r.RoundRect({64, 46}, {100, 22}, 8, Color::Hex(0xFF9AC0)).Outline(5, Color::Hex(0xB8406E));
        r.RoundRect({64, 74}, {18, 82}, 0, Color::Hex(0xFFE066));
        r.Ellipse({48, 28}, 18, 12, Color::Hex(0xFFE066)).Outline(4, Color::Hex(0xB07400)).Rotate(20);
        r.Ellipse({80, 28}, 18, 12, Color::Hex(0xFFE066)).Outline(4, Color::Hex(0xB07400)).Rotate(-20);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_close", 96);
        r.Circle({48, 48}, 42, Color::Hex(0xF2595A)).Outline(5, Color::Hex(0x9A2A2A));
        r.Stroke({{32, 32}, {64, 64}}, 11, kWhite);
        r.Stroke({{64, 32}, {32, 64}}, 11, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_back", 96);
        r.Circle({48, 48}, 42, Color::Hex(0x4FB3F5)).Outline(5, Color::Hex(0x2A6AA0));
        r.Stroke({{56, 28}, {36, 48}, {56, 68}}, 11, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_play");
        r.Polygon({{40, 24}, {104, 64}, {40, 104}}, kWhite).Outline(6, Color::Hex(0x3E8F45));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_music", 96);
        r.Stroke({{40, 70}, {40, 22}, {72, 14}, {72, 62}}, 8, Color::Hex(0x5A4A78));
        r.Ellipse({32, 72}, 12, 9, Color::Hex(0x5A4A78)).Rotate(-20);
        r.Ellipse({64, 64}, 12, 9, Color::Hex(0x5A4A78)).Rotate(-20);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_sound", 96);
        r.Polygon({{16, 36}, {32, 36}, {52, 18}, {52, 78}, {32, 60}, {16, 60}}, Color::Hex(0x5A4A78));
        r.Arc({52, 48}, 16, -45, 45, 6, Color::Hex(0x5A4A78));
        r.Arc({52, 48}, 30, -45, 45, 6, Color::Hex(0x5A4A78));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_vibrate", 96);
        r.RoundRect({48, 48}, {34, 62}, 8, Color::Hex(0x5A4A78));
        r.RoundRect({48, 46}, {24, 44}, 3, Color::Hex(0xDDE6F5));
        for (float sx : {-1.0f, 1.0f}) {
            r.Stroke({{48 + sx * 26, 30}, {48 + sx * 32, 40}, {48 + sx * 26, 50}, {48 + sx * 32, 60}}, 4,
                     Color::Hex(0x5A4A78));
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_off_mark", 96);
        r.Ring({48, 48}, 38, 9, Color::Hex(0xF2595A));
        r.Stroke({{22, 74}, {74, 22}}, 9, Color::Hex(0xF2595A));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_lock", 96);
        r.Arc({48, 42}, 18, 180, 360, 9, Color::Hex(0x8A8098));
        r.RoundRect({48, 60}, {56, 42}, 10, Color::Hex(0xFFD23F)).Outline(4, Color::Hex(0xB07400));
        r.Circle({48, 58}, 6, Color::Hex(0xB07400));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_check", 96);
        r.Circle({48, 48}, 40, Color::Hex(0x6ED65A)).Outline(5, Color::Hex(0x2E7A1E));
        r.Stroke({{28, 50}, {42, 64}, {68, 34}}, 10, kWhite);
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_ad", 96);
        r.RoundRect({42, 50}, {56, 42}, 10, Color::Hex(0xFFFFFF)).Outline(5, Color::Hex(0x2A6AA0));
        r.Polygon({{70, 50}, {88, 36}, {88, 64}}, Color::Hex(0x2A6AA0));
        r.Polygon({{34, 38}, {54, 50}, {34, 62}}, Color::Hex(0xF2595A));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_share", 96);
        for (Vector2 p : {Vector2{26, 48}, Vector2{68, 24}, Vector2{68, 72}}) {
            r.Circle(p, 12, Color::Hex(0x4FB3F5)).Outline(4, Color::Hex(0x2A6AA0));
        }
        r.Stroke({{26, 48}, {68, 24}}, 5, Color::Hex(0x2A6AA0));
        r.Stroke({{26, 48}, {68, 72}}, 5, Color::Hex(0x2A6AA0));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_star");
        r.Star({64, 66}, 56, 25, 5, Color::Hex(0xFFE45C))
            .Gradient(Color::Hex(0xFFB020))
            .Outline(5, Color::Hex(0xC77800));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_icon_heart");
        r.Circle({44, 48}, 28, Color::Hex(0xFF5C7A));
        r.Circle({84, 48}, 28, Color::Hex(0xFF5C7A));
        r.Polygon({{18, 58}, {110, 58}, {64, 110}}, Color::Hex(0xFF5C7A));
        r.Ellipse({40, 40}, 10, 6, kGloss).Rotate(-30);
        book.Add(std::move(r));
    }
    // Four frames of a row of dots, in which frame i shows dot i larger and yellow. The names
    // ui_loading_0 to ui_loading_3 are separate from ui_loading, the full cover above.
    for (int i = 0; i < 4; ++i) {
        SpriteRecipe r = NewRecipe("ui_loading_" + std::to_string(i), 192, 48, 1.0f);
        for (int k = 0; k < 4; ++k) {
            const bool on = k == i;
            r.Circle({24.0f + k * 48.0f, 24}, on ? 18.0f : 12.0f,
                     on ? Color::Hex(0xFFD23F) : Color(1, 1, 1, 0.7f))
                .Outline(3, Color::Hex(0x5A4A78, 0.6f));
        }
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_wheel", 512);
        r.Circle({256, 262}, 250, kShadow);
        r.Circle({256, 256}, 248, Color::Hex(0xFFD23F)).Outline(8, Color::Hex(0xB07400));
        const Color seg[4] = {Color::Hex(0xFF9AC0), Color::Hex(0x8FD0FF), Color::Hex(0xFFF0A0),
                              Color::Hex(0xA8E890)};
        for (int i = 0; i < 8; ++i) {
            std::vector<Vector2> wedge{{256, 256}};
            // The bound is inclusive: nine rim points make eight steps, and the last point of one
            // wedge coincides with the first of the next, so no gap opens between them.
            for (int k = 0; k <= 8; ++k) {
                // Subtracting 90 turns the start to the top and a further 22.5 centres the wedge
                // there. Wedge 0 therefore spans -112.5 to -67.5 degrees, straight up, and the
                // following wedges go clockwise. Code that turns the wheel to a given wedge
                // depends on this start.
                const float a = (i * 45.0f + k * 45.0f / 8.0f - 90.0f - 22.5f) * kDeg2Rad;
                wedge.push_back({256 + std::cos(a) * 224, 256 + std::sin(a) * 224});
            }
            r.Polygon(std::move(wedge), seg[i % 4]).Outline(3, Color::Hex(0xFFFFFF));
        }
        // The dots sit at radius 236, halfway between the wedges' edge at 224 and the rim at 248.
        // At 22.5 degrees apart they fall on each wedge's middle and on each border.
        for (int i = 0; i < 16; ++i) {
            const float a = i * 22.5f * kDeg2Rad;
            r.Circle({256 + std::cos(a) * 236, 256 + std::sin(a) * 236}, 7, kWhite);
        }
        r.Circle({256, 256}, 40, Color::Hex(0xFFE066)).Outline(6, Color::Hex(0xB07400));
        book.Add(std::move(r));
    }
    {
        SpriteRecipe r = Icon("ui_wheel_pointer", 96);
        r.Polygon({{16, 10}, {80, 10}, {48, 88}}, Color::Hex(0xF2595A)).Outline(5, Color::Hex(0x9A2A2A));
        r.Circle({48, 30}, 10, kWhite);
        book.Add(std::move(r));
    }
    // Lobby backgrounds of the two stories.
    for (int story = 0; story < 2; ++story) {
        SpriteRecipe r = NewRecipe("ui_lobby_bg_" + std::to_string(story), 540, 960, 1.0f);
        // Story 0 takes the colours of chapter 0 and story 1 those of chapter 14. The motif below
        // follows the same split, clouds for the first and sparkles for the second.
        const ChapterTheme& t = ChapterThemeOf(story == 0 ? 0 : 14);
        r.RoundRect({270, 480}, {540, 960}, 0, t.skyTop).Gradient(t.skyBottom);
        Scatter rnd{static_cast<uint32_t>(77 + story)};
        for (int i = 0; i < 5; ++i) {
            Motif(r, story == 0 ? 1 : 2, {rnd.Range(40, 500), rnd.Range(60, 420)}, rnd.Range(26, 44), t, rnd);
        }
        // The hills come after the sky motifs and overlap one another from back to front. The
        // motifs' centres stay above y = 420 and the highest hill starts at 690, so the hills hide
        // none of them. Their lower parts run off the picture.
        r.Ellipse({120, 860}, 300, 170, t.hill);
        r.Ellipse({460, 880}, 320, 180, t.hillDark);
        r.Ellipse({270, 980}, 420, 170, Shade(t.hill, 1.1f));
        book.Add(std::move(r));
    }
}

void AddCastles(RecipeBook& book) {
    const Color roofs[5] = {Color::Hex(0xFF6B5A), Color::Hex(0x4FB3F5), Color::Hex(0x7BD36B),
                            Color::Hex(0xA98BE8), Color::Hex(0xFFA53D)};
    // The bound is inclusive, so there are 21 pictures, castle_00 to castle_20.
    for (int lot = 0; lot <= 20; ++lot) {
        SpriteRecipe r = NewRecipe(Numbered("castle_", lot), 256, 256, 1.0f);
        // Roof colour, width, height and roof shape repeat every 5, 3, 4 and 2 lots. Together they
        // repeat only after 60, so no two of the 21 look the same. Lot 7, for example, has a green
        // flat roof (7 % 5 = 2, odd), a width of 150 and a height of 144.
        const Color roof = roofs[lot % 5];
        const float wide = 120.0f + (lot % 3) * 30.0f;
        const float tall = 90.0f + (lot % 4) * 18.0f;
        r.Ellipse({128, 236}, wide * 0.7f, 16, kShadow);
        // The ground line is y = 236 for each lot: the wall's centre is raised by half its height,
        // so taller castles grow upwards. The door is placed from the same line.
        r.RoundRect({128, 236 - tall / 2}, {wide, tall}, 10, Color::Hex(0xFFF4E0))
            .Gradient(Color::Hex(0xEAD6B8))
            .Outline(5, Color::Hex(0x8A6A4A));
        const float roofY = 236 - tall;
        // Even lots get a pointed roof that overhangs the wall, and odd lots a flat slab with
        // three battlements at the left, middle and right. Both are placed from roofY, the top of
        // the wall, so they follow its height.
        if (lot % 2 == 0) {
            r.Polygon({{128 - wide * 0.62f, roofY + 6}, {128, roofY - 70}, {128 + wide * 0.62f, roofY + 6}},
                      roof)
                .Outline(5, Shade(roof, 0.55f));
        } else {
            r.RoundRect({128, roofY - 14}, {wide + 20, 36}, 12, roof).Outline(5, Shade(roof, 0.55f));
            for (int k = 0; k < 3; ++k) {
                r.RoundRect({128 - wide * 0.4f + k * wide * 0.4f, roofY - 40}, {24, 24}, 4, roof)
                    .Outline(4, Shade(roof, 0.55f));
            }
        }
        r.RoundRect({128, 236 - 26}, {34, 52}, 16, Color::Hex(0x9A6B43)).Outline(4, Color::Hex(0x5A3A20));
        for (float sx : {-1.0f, 1.0f}) {
            r.RoundRect({128 + sx * wide * 0.3f, 236 - tall * 0.6f}, {26, 26}, 6, Color::Hex(0x8FD8FF))
                .Outline(4, Color::Hex(0x8A6A4A));
        }
        if (lot >= 10) {
            r.Stroke({{128, roofY - 60}, {128, roofY - 100}}, 5, Color::Hex(0x8A6A4A));
            r.Polygon({{130, roofY - 100}, {166, roofY - 90}, {130, roofY - 80}}, Color::Hex(0xFFD23F));
        }
        book.Add(std::move(r));
    }
}

} // namespace

// The skin is the full number, 100 for the first, and neither number is padded: "head_104_2" is
// skin 104 blinking. AddHeads names its recipes through this function, so a change of format here
// reaches the recipes and the callers together.
std::string HeadSprite(int skin, int frame) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "head_%d_%d", skin, frame);
    return buffer;
}
std::string TailSprite(int chapter) {
    // The chapter counts from 0 and is padded, so chapter 5 is "tail_05". This and the three
    // functions below only build a name; they do not check that a recipe for that chapter exists.
    return Numbered("tail_", chapter);
}
std::string BlockSprite(int chapter) {
    return Numbered("block_", chapter);
}
std::string BarrierSprite(int chapter) {
    return Numbered("barrier_", chapter);
}
std::string BackgroundSprite(int chapter) {
    return Numbered("bg_", chapter);
}

// Fills the book and then publishes the sizes. Call it before anything asks the catalog for the
// size of one of these sprites.
void RegisterSpriteRecipes(RecipeBook& book) {
    AddHeads(book);
    AddTails(book);
    AddBlocks(book);
    AddBarriers(book);
    AddObstacles(book);
    AddPickups(book);
    AddParticles(book);
    AddBackgrounds(book);
    AddScreenArt(book);
    AddCastles(book);
    AddCoinEffects(book);
    // Natural sizes for images and sprite renderers that size themselves from the sprite.
    for (const std::string& name : book.Names()) {
        const SpriteRecipe* r = book.Find(name);
        SpriteCatalog::Register(name, {static_cast<float>(r->width), static_cast<float>(r->height)},
                                r->pixelsPerUnit);
    }
}

} // namespace tv::art
