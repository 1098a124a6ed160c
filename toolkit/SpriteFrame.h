// Frame-by-frame picture animations: on a world sprite (SpriteFrame) or a UI image (ImgFrame).
#pragma once

#include "platform/core/Behaviour.h"

#include <string>
#include <vector>

namespace tv {

class Image;
class SpriteRenderer;

// Steps through `sprites` at fps frames a second of scaled time. Without Repeat the object switches
// itself off when the last frame has had its time, showing the first frame again for its next showing.
class SpriteFrame : public Behaviour {
public:
    SpriteFrame() = default;
    SpriteFrame(const SpriteFrame&) = default;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    float fps = 10.0f;
    bool isRandom = false;
    bool Repeat = true;
    std::vector<std::string> sprites;
    Ref<SpriteRenderer> spriteRenderer;
    float frame = 0.1f;
    float deltaTime = 0.0f;
    int frameIndex = 0;

protected:
    // Finds the display on the object unless one was assigned.
    virtual void FindDisplay();
    virtual void ShowFrame();
    // Whether a new enabling starts again from the first frame.
    virtual bool restartsOnEnable() const { return true; }
    void Begin();
    void Step();
};

// SpriteFrame's rules on a UI image (isImage) or a world sprite; enabling again keeps the frame.
class ImgFrame : public SpriteFrame {
public:
    ImgFrame() = default;
    ImgFrame(const ImgFrame&) = default;

    bool isImage = true;
    Ref<Image> image;

protected:
    void FindDisplay() override;
    void ShowFrame() override;
    bool restartsOnEnable() const override { return false; }
};

} // namespace tv
