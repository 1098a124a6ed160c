/*
 * Holds the fixed colour table behind every chapter's look and the small functions that read or
 * adjust those colours. Chapter lookups and decorated-theme tints clamp their index into a
 * constant array, so an out-of-range index yields the nearest end entry instead of reading outside
 * the array. Shade works on a colour passed by value and derives darker or lighter variants from
 * it. Nothing here changes after compilation, so the functions can be called in any order.
 */
#include "app/art/ChapterThemes.h"

#include <algorithm>

namespace tv::art {

namespace {

// The row position is the chapter index, so inserting or reordering rows changes the look of every
// chapter after that point. Values follow the field order of ChapterTheme, and swapping two
// colours in a row still compiles. Raising kChapterCount without adding rows also compiles, but
// leaves the extra entries with a null title.
constexpr ChapterTheme kThemes[kChapterCount] = {
    {"meadow", Color::Hex(0xBDE8F5), Color::Hex(0xE6F7D4), Color::Hex(0x9ED88A), Color::Hex(0x6DBB62),
     Color::Hex(0x7BD36B), Color::Hex(0x3E8F45), Color::Hex(0xA0734F), Color::Hex(0x8CCB7A), 0},
    {"sky", Color::Hex(0x9FD4FF), Color::Hex(0xE2F2FF), Color::Hex(0xFFFFFF), Color::Hex(0xCFE6FA),
     Color::Hex(0x69B7F0), Color::Hex(0x2F6FB0), Color::Hex(0x7E8FB5), Color::Hex(0x7DB8E8), 1},
    {"peach", Color::Hex(0xFFD6C2), Color::Hex(0xFFF1E2), Color::Hex(0xFFB79A), Color::Hex(0xF0926E),
     Color::Hex(0xFF9E7A), Color::Hex(0xC75A3C), Color::Hex(0xB0715A), Color::Hex(0xF2B79E), 2},
    {"lavender", Color::Hex(0xD9CCF5), Color::Hex(0xF3EEFF), Color::Hex(0xBFA9EC), Color::Hex(0x9A82D6),
     Color::Hex(0xA98BE8), Color::Hex(0x5E45A6), Color::Hex(0x7A6699), Color::Hex(0xB9A8E0), 0},
    {"mint", Color::Hex(0xC4F1E4), Color::Hex(0xF0FFF8), Color::Hex(0x94E0C8), Color::Hex(0x5CC3A6),
     Color::Hex(0x4FD1AE), Color::Hex(0x218C70), Color::Hex(0x5E8F82), Color::Hex(0x8FD9C4), 3},
    {"desert", Color::Hex(0xFFE6A8), Color::Hex(0xFFF6DB), Color::Hex(0xF2C873), Color::Hex(0xD9A24E),
     Color::Hex(0xF5B43D), Color::Hex(0xA86A12), Color::Hex(0xA8804A), Color::Hex(0xEDCB85), 1},
    {"blossom", Color::Hex(0xFFD1E3), Color::Hex(0xFFF0F6), Color::Hex(0xFFB0CD), Color::Hex(0xF088AE),
     Color::Hex(0xFF7FAF), Color::Hex(0xC23F72), Color::Hex(0xA66A80), Color::Hex(0xF2A9C6), 2},
    {"lagoon", Color::Hex(0x9EE6E8), Color::Hex(0xDDFAF7), Color::Hex(0x6CCFD4), Color::Hex(0x3BAAB3),
     Color::Hex(0x36C2CF), Color::Hex(0x157A85), Color::Hex(0x4F8690), Color::Hex(0x7FD0D6), 0},
    {"autumn", Color::Hex(0xFFD7A8), Color::Hex(0xFFF0DC), Color::Hex(0xF2A35E), Color::Hex(0xD9783A),
     Color::Hex(0xF28C38), Color::Hex(0xA3511A), Color::Hex(0x8F5E3A), Color::Hex(0xE9AE7A), 3},
    {"twilight", Color::Hex(0x8F9BE0), Color::Hex(0xCBD1F7), Color::Hex(0x6F7BC9), Color::Hex(0x5160B0),
     Color::Hex(0xFFD35C), Color::Hex(0xB98A12), Color::Hex(0x5A5F8F), Color::Hex(0x7480C8), 1},
    {"candy", Color::Hex(0xFFE0F0), Color::Hex(0xE8F7FF), Color::Hex(0xFFC2DD), Color::Hex(0xA8DDF5),
     Color::Hex(0xFF8CC6), Color::Hex(0xC2458A), Color::Hex(0xC07AA8), Color::Hex(0xF5BFDC), 2},
    {"forest", Color::Hex(0xB8E0B0), Color::Hex(0xE4F4DA), Color::Hex(0x7CC17A), Color::Hex(0x4E9A58),
     Color::Hex(0x8ACF5A), Color::Hex(0x4A8A24), Color::Hex(0x7A5A3A), Color::Hex(0x88C083), 0},
    {"ice", Color::Hex(0xCDEFFF), Color::Hex(0xF4FCFF), Color::Hex(0xA8DCF5), Color::Hex(0x7BBFE3),
     Color::Hex(0x8CD8FF), Color::Hex(0x3D8DC2), Color::Hex(0x7895AD), Color::Hex(0xA9DCF2), 1},
    {"ember", Color::Hex(0xFFC4A3), Color::Hex(0xFFE9D6), Color::Hex(0xF08A6A), Color::Hex(0xC95A45),
     Color::Hex(0xFF6B5A), Color::Hex(0xB0302A), Color::Hex(0x7A4A40), Color::Hex(0xE5947A), 3},
    {"galaxy", Color::Hex(0x5B4A9E), Color::Hex(0x9C8FD6), Color::Hex(0x7A6BC2), Color::Hex(0x4A3D85),
     Color::Hex(0x7EF0D8), Color::Hex(0x2A9C88), Color::Hex(0x5A5080), Color::Hex(0x4E4288), 0},
    {"sunset", Color::Hex(0xFFB58F), Color::Hex(0xFFE3B8), Color::Hex(0xF58C7A), Color::Hex(0xD9626A),
     Color::Hex(0xFFA14F), Color::Hex(0xB85A18), Color::Hex(0x9A5A52), Color::Hex(0xF0A080), 2},
    {"jungle", Color::Hex(0xA7E0A0), Color::Hex(0xDDF7C8), Color::Hex(0x5FBF6A), Color::Hex(0x2F8F4A),
     Color::Hex(0xC4E04A), Color::Hex(0x6E8A12), Color::Hex(0x5F4A2A), Color::Hex(0x74B86C), 1},
    {"coral", Color::Hex(0xFFC9BF), Color::Hex(0xFFF0E8), Color::Hex(0xFF9C8C), Color::Hex(0xE56F6A),
     Color::Hex(0xFF7A7A), Color::Hex(0xB53A45), Color::Hex(0x9A6060), Color::Hex(0xF2A59A), 0},
    {"aurora", Color::Hex(0x6FB8C9), Color::Hex(0xBCEBD9), Color::Hex(0x7EDBB0), Color::Hex(0x4AA9A0),
     Color::Hex(0xB48CFF), Color::Hex(0x6A45B8), Color::Hex(0x4F7A80), Color::Hex(0x6AAFBE), 3},
    {"golden", Color::Hex(0xFFE9A0), Color::Hex(0xFFF9E0), Color::Hex(0xFFD65C), Color::Hex(0xE8B030),
     Color::Hex(0xFFC93D), Color::Hex(0xB58500), Color::Hex(0xA08040), Color::Hex(0xF5D67A), 2},
};

} // namespace

// The returned reference points into the constant table, so it stays valid for the whole run and
// callers need not copy it.
const ChapterTheme& ChapterThemeOf(int chapter) {
    // Chapter 25 becomes 19 and reads "golden"; chapter -1 becomes 0 and reads "meadow".
    return kThemes[std::clamp(chapter, 0, kChapterCount - 1)];
}

// Takes no index because all plain themes share one tint.
Color PlainTileTint() {
    return Color::White();
}

// Expects the position among the decorated themes, 0 to 2, not the chapter number: passing 14
// would clamp to 2 and give the third tint.
Color DecoTileTint(int decoIndex) {
    static constexpr Color kTints[3] = {Color::Hex(0xFFF4FA), Color::Hex(0xE8E4FF), Color::Hex(0xC9F2FF)};
    return kTints[std::clamp(decoIndex, 0, 2)];
}

// Uses the same 0 to 2 index as DecoTileTint, so the entries of both arrays must stay in the same
// order for tile and wall to match.
Color DecoWallTint(int decoIndex) {
    static constexpr Color kTints[3] = {Color::Hex(0xFFC8E4), Color::Hex(0xC9B8FF), Color::Hex(0x9FE4FF)};
    return kTints[std::clamp(decoIndex, 0, 2)];
}

// Alpha passes through unchanged on both paths, and a factor of exactly 1 returns the colour as it
// was.
Color Shade(Color c, float f) {
    if (f <= 1.0f) {
        // Darkening multiplies each channel: with f = 0.5, a channel of 0.8 becomes 0.4, and f = 0
        // gives black.
        return {c.r * f, c.g * f, c.b * f, c.a};
    }
    // The part of f above 1 is the share of the way to white, capped at 1 so that channels cannot
    // overshoot; any f from 2 up gives full white.
    const float t = std::min(f - 1.0f, 1.0f);
    // With f = 1.25, t is 0.25 and a channel of 0.6 becomes 0.6 + 0.4 * 0.25 = 0.7.
    return {c.r + (1.0f - c.r) * t, c.g + (1.0f - c.g) * t, c.b + (1.0f - c.b) * t, c.a};
}

} // namespace tv::art
