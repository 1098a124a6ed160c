// Sprites are named recipes drawn procedurally by the backend; the catalog records their natural size.
#pragma once

#include "platform/core/Math.h"

#include <string>
#include <string_view>

namespace tv {

// The natural size of each sprite recipe in pixels, and how many pixels make one world unit. The
// scene builder registers its recipes; images use it for their native size and sprite renderers
// for their default world size.
class SpriteCatalog {
public:
    static void Register(std::string name, Vector2 pixelSize, float pixelsPerUnit = 100.0f);
    // False, with out untouched, for a name never registered.
    static bool Find(std::string_view name, Vector2& pixelSize, float& pixelsPerUnit);
    static void Clear();
};

} // namespace tv
