/*
 * Picks the picture from the scene time alone, with no counter kept between updates; Start looks
 * for a display when none was assigned.
 */
#include "toolkit/SpriteAnimation.h"

#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

#include <cmath>

namespace tv {

void SpriteAnimation::Start() {
    if (!sprite && !image) {
        sprite = GetComponent<SpriteRenderer>();
        if (!sprite) {
            image = GetComponent<Image>();
        }
    }
}

void SpriteAnimation::Update() {
    if (images.empty() || !IsPlay) {
        return;
    }
    const auto count = static_cast<int64_t>(images.size());
    const auto step = static_cast<int64_t>(std::floor(static_cast<double>(Time::time()) * fps));
    // The second modulo keeps the index in range for a negative step: -1 with 4 images gives 3.
    const std::string& shown = images[static_cast<size_t>(((step % count) + count) % count)];
    if (SpriteRenderer* r = sprite.Get()) {
        r->sprite = shown;
    } else if (Image* i = image.Get()) {
        i->sprite = shown;
    }
}

} // namespace tv
