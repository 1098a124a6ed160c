// The colours of each chapter's look, shared by the sprite recipes and the scene builder.
#pragma once

#include "platform/core/Math.h"

namespace tv::art {

inline constexpr int kChapterCount = 20;

// One chapter's palette and creature style.
struct ChapterTheme {
    const char* title; // a short English name, for logs and tools
    Color skyTop;      // background, top of a tile
    Color skyBottom;   // background, bottom of a tile
    Color hill;        // background shapes
    Color hillDark;
    Color body;     // the snake's body parts and food
    Color bodyDark; // their outline and shading
    Color barrier;  // defence barriers
    Color clear;    // the camera's clear colour and the letterbox bars
    int faceStyle;  // 0 round eyes, 1 sleepy, 2 happy arcs, 3 star eyes
};

// The theme of a chapter; indexes past the last chapter read the last one.
const ChapterTheme& ChapterThemeOf(int chapter);

// Tile tint of the plain themes and of the decorated themes 10, 14 and 18, and their wall tints.
Color PlainTileTint();
Color DecoTileTint(int decoIndex);
Color DecoWallTint(int decoIndex);

// Scales a colour's brightness; f above 1 lightens towards white.
Color Shade(Color c, float f);

} // namespace tv::art
