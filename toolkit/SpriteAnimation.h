// Sprites looped by the scene clock, so every animation with the same rate runs in step.
#pragma once

#include "platform/core/Behaviour.h"

#include <string>
#include <vector>

namespace tv {

class Image;
class SpriteRenderer;

// Shows images[floor(time * fps) mod count] on its sprite renderer (or, without one, its UI image)
// while IsPlay is set; stopped, it keeps the frame it last showed.
class SpriteAnimation : public Behaviour {
public:
    SpriteAnimation() = default;
    SpriteAnimation(const SpriteAnimation&) = default;

    void Start() override;
    void Update() override;

    Ref<SpriteRenderer> sprite;
    Ref<Image> image;
    std::vector<std::string> images;
    float fps = 10.0f;
    bool IsPlay = true;
};

} // namespace tv
