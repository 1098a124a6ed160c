// A sprite drawn in the world at its object's transform.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

#include <string>

namespace tv {

// Draws the named sprite recipe centred on the object's position, rotated with it, at size times the
// object's world scale. The game sets these fields; the backend reads them.
class SpriteRenderer : public Renderer {
public:
    std::string sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    // World units before the transform's scale.
    Vector2 size{1.0f, 1.0f};

    // Sets size from the sprite's natural size in the catalog; false when the sprite is unknown.
    bool SetNativeSize();
    // The drawn size in world units: size times the world scale, never negative.
    Vector2 worldSize() const;
};

} // namespace tv
