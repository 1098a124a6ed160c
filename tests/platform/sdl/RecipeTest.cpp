/*
 * Checks the drawn and synthesised assets: shapes rasterised from sprite recipes, and sounds
 * rendered from sound recipes. Small recipes built in place pin down single pixels and samples,
 * while the game's own tables are walked by name to prove that each listed sprite and sound can be
 * found and gives usable output. Pixels are packed as RGBA with the alpha in the lowest byte, and
 * rows count from the top.
 */
#include "app/art/ArtRecipes.h"
#include "app/sound/SoundRecipes.h"
#include "platform/render/Sprite.h"
#include "platform/sdl/SpriteRecipe.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tv::sdl {
namespace {

uint8_t Alpha(uint32_t rgba) {
    return static_cast<uint8_t>(rgba & 0xFF);
}

TEST(Rasterize, ShapesCoverTheirInsideWithSoftEdges) {
    SpriteRecipe r;
    r.name = "dot";
    r.width = r.height = 40;
    // The outline lies outside the radius, so the dot ends 9.7 + 2 = 11.7 from its centre. The
    // middle of row 9 is about 10.5 away, inside the band; row 8 spans roughly 11 to 12 and is cut
    // by the edge.
    r.Circle({20, 20}, 9.7f, Color::Hex(0xFF0000)).Outline(2, Color::Hex(0x0000FF));
    const PixelImage img = Rasterize(r);
    EXPECT_EQ(img.At(20, 20), 0xFF0000FFu);
    EXPECT_EQ(img.At(20, 9), 0x0000FFFFu) << "inside the outline band";
    EXPECT_EQ(Alpha(img.At(2, 2)), 0u);
    // The edge is anti-aliased: a pixel straddling it is partly covered.
    const uint8_t edge = Alpha(img.At(20, 8));
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u);
}

TEST(Rasterize, ScaleKeepsTheDrawingAndSizesTheImage) {
    SpriteRecipe r;
    r.name = "bar";
    r.width = 20;
    r.height = 10;
    // A rectangle is given by its centre and size, so this one fills x from 10 to 20, the right
    // half. At scale 4 that is 40 to 80: column 60 is painted and column 10 is empty.
    r.RoundRect({15, 5}, {10, 10}, 0, Color::Hex(0x00FF00));
    const PixelImage img = Rasterize(r, 4.0f);
    EXPECT_EQ(img.width, 80);
    EXPECT_EQ(img.height, 40);
    EXPECT_EQ(img.At(60, 20), 0x00FF00FFu);
    EXPECT_EQ(Alpha(img.At(10, 20)), 0u);
}

TEST(Rasterize, PolygonsStrokesAndGradients) {
    SpriteRecipe r;
    r.name = "mix";
    r.width = r.height = 64;
    r.Polygon({{4, 4}, {30, 4}, {4, 30}}, Color::Hex(0xFFFFFF));
    r.Stroke({{40, 10}, {60, 10}}, 6, Color::Hex(0x000000));
    r.RoundRect({48, 48}, {24, 24}, 4, Color::Hex(0xFF0000)).Gradient(Color::Hex(0x0000FF));
    const PixelImage img = Rasterize(r);
    // The slanted edge is the line x + y = 34. Pixel (8, 8) sums to 16 and is inside, (26, 26)
    // sums to 52 and is outside.
    EXPECT_EQ(img.At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(img.At(26, 26)), 0u) << "outside the triangle's slanted edge";
    // A stroke 6 wide along y = 10 covers rows 7 to 13.
    EXPECT_EQ(img.At(50, 10), 0x000000FFu);
    // The square spans rows 36 to 60, so 38 and 58 lie near its two ends. The gradient runs from
    // the shape's own colour at the top to the given one at the bottom.
    const uint32_t top = img.At(48, 38);
    const uint32_t bottom = img.At(48, 58);
    EXPECT_GT(top >> 24, bottom >> 24) << "red fades towards the bottom";
    EXPECT_LT((top >> 8) & 0xFF, (bottom >> 8) & 0xFF) << "blue grows towards the bottom";
}

TEST(RecipeBook, RejectsNamelessRecipesAndCountsChanges) {
    RecipeBook book;
    SpriteRecipe nameless;
    book.Add(nameless);
    EXPECT_EQ(book.size(), 0u);
    SpriteRecipe r;
    r.name = "a";
    // Only growth of the version is asked for, not a certain step.
    const uint64_t before = book.version();
    book.Add(r);
    EXPECT_TRUE(book.Contains("a"));
    EXPECT_GT(book.version(), before);
}

// Every sprite the scene and the game's tables name exists, draws something, and is in the catalog.
TEST(ArtRecipes, EverySpriteTheGameNamesIsDrawn) {
    RecipeBook book;
    art::RegisterSpriteRecipes(book);
    // A set, so a name that several indices share is rasterised and checked once.
    std::set<std::string> names;
    for (int skin = 100; skin < 115; ++skin) {
        for (int frame = 0; frame < 4; ++frame) {
            names.insert(art::HeadSprite(skin, frame));
        }
    }
    for (int c = 0; c < 20; ++c) {
        names.insert(art::TailSprite(c));
        names.insert(art::BlockSprite(c));
        names.insert(art::BarrierSprite(c));
        names.insert(art::BackgroundSprite(c));
    }
    for (int d = 0; d < 6; ++d) {
        names.insert("bg_deco_" + std::to_string(d));
    }
    for (const char* n : {"way_lava_01",  "way_lava_02",    "way_lava_03", "rock",         "bar",
                          "goal_line",    "finish_flag",    "item_star",   "item_godmode", "item_fire",
                          "item_booster", "fireball",       "shield",      "coin",         "ui_panel",
                          "ui_button",    "ui_button_play", "ui_bar_fill", "ui_bar_back",  "ui_toast",
                          "ui_loading",   "ui_wheel",       "castle_00",   "castle_20",    "particle_dot"}) {
        names.insert(n);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const SpriteRecipe* r = book.Find(name);
        ASSERT_NE(r, nullptr);
        // A quarter of each side is a sixteenth of the pixels, enough to see whether anything is
        // painted and much quicker over so many sprites.
        const PixelImage img = Rasterize(*r, 0.25f);
        int painted = 0;
        // Starts at the fourth byte and steps by four, so only alpha values are looked at.
        for (size_t i = 3; i < img.rgba.size(); i += 4) {
            painted += img.rgba[i] > 0;
        }
        EXPECT_GT(painted, 0);
        Vector2 size;
        float ppu = 0.0f;
        EXPECT_TRUE(SpriteCatalog::Find(name, size, ppu));
        // The catalog holds the recipe's full width, not that of the quarter-size image above.
        EXPECT_EQ(size.x, static_cast<float>(r->width));
    }
}

TEST(SoundRecipes, EveryNamedSoundExistsInItsGroupAndOnlyMusicLoops) {
    struct Expect {
        const char* name;
        const char* group;
    };
    const Expect named[] = {
        {"LobbyBgm", "BGM"},          {"Theme01", "BGM"},          {"Theme10", "BGM"},
        {"damage", "MainGame"},       {"blocking", "MainGame"},    {"get", "MainGame"},
        {"getStar", "MainGame"},      {"shield", "MainGame"},      {"fireballStart", "MainGame"},
        {"fireballRun", "MainGame"},  {"fireballHit", "MainGame"}, {"jump", "MainGame"},
        {"death", "MainGame"},        {"live", "MainGame"},        {"finishCount", "MainGame"},
        {"finishYoohoo", "MainGame"}, {"Stone roll", "MainGame"},  {"shop_coin", "MainGame"},
        {"getCoin", "SimCity"},       {"build", "SimCity"},
    };
    for (const Expect& e : named) {
        SCOPED_TRACE(e.name);
        const sound::SoundRecipe r = sound::FindSoundRecipe(e.name);
        // Comparing the name too catches a lookup that answers with some other recipe.
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.group, e.group);
        EXPECT_EQ(r.loop, std::string(e.group) == "BGM");
    }
}

TEST(SoundSynth, RendersToItsLengthAtItsPeak) {
    for (const char* name : {"damage", "Theme03"}) {
        SCOPED_TRACE(name);
        const sound::SoundRecipe r = sound::FindSoundRecipe(name);
        const std::vector<int16_t> pcm = sound::Synthesize(r, sound::kSampleRate);
        // The sample count is cut down to a whole number, not rounded.
        EXPECT_EQ(pcm.size(), static_cast<size_t>(r.length * sound::kSampleRate));
        int peak = 0;
        for (int16_t s : pcm) {
            // Widened first, because the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // The loudest sample must reach the recipe's peak as a share of full scale, within 0.01 or
        // about 328 steps.
        EXPECT_NEAR(peak / 32767.0, r.peak, 0.01);
    }
}

TEST(SoundSynth, LoopingSoundsWrapTheirTailToTheStart) {
    sound::SoundRecipe r;
    r.length = 1.0f;
    r.loop = true;
    // The note starts at 0.9 s and lasts 0.3 s, so it ends at 1.2 s and runs 0.2 s past the
    // sound's 1 s length.
    r.Add(sound::Wave::Square, 0.9f, 0.3f, 200.0f, 1.0f);
    const std::vector<int16_t> looped = sound::Synthesize(r, 8000);
    r.loop = false;
    const std::vector<int16_t> cut = sound::Synthesize(r, 8000);
    // At 8000 samples a second, index 400 is 0.05 s, inside the wrapped 0.2 s. Without the loop
    // the tail is dropped, and nothing sounds there before the note starts at 0.9 s.
    EXPECT_NE(looped[400], 0) << "the last 0.2 s sound at the start of the loop";
    EXPECT_EQ(cut[400], 0);
}

} // namespace
} // namespace tv::sdl
