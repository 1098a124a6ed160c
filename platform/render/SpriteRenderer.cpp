/*
 * Works out a sprite's size in world units, from the catalog or from its transform.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Sprite.h"

#include <cmath>

namespace tv {

bool SpriteRenderer::SetNativeSize() {
    Vector2 pixels;
    float ppu = 100.0f;
    if (!SpriteCatalog::Find(sprite, pixels, ppu)) {
        return false;
    }
    // A 200 x 100 pixel sprite at 100 pixels per unit becomes 2 x 1 units.
    size = pixels / ppu;
    return true;
}

Vector2 SpriteRenderer::worldSize() const {
    Vector3 s = gameObject() ? transform().lossyScale() : Vector3::One();
    return {std::fabs(size.x * s.x), std::fabs(size.y * s.y)};
}

} // namespace tv
