/*
 * Resizes an image's node to its sprite's catalog size; the lookup comes first, so a failed one
 * changes nothing, and each axis is then set under the node's current anchors.
 */
#include "platform/ui/Image.h"

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

namespace tv {

bool Image::SetNativeSize() {
    Vector2 size;
    float ppu = 100.0f;
    if (!gameObject() || !SpriteCatalog::Find(sprite, size, ppu)) {
        Log::Error("Image: no natural size for sprite \"" + sprite + "\"");
        return false;
    }
    RectTransform* rt = RectTransform::Ensure(*gameObject());
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
    return true;
}

} // namespace tv
