/*
 * Runs a frame animation from a timer and an index. Start goes through Begin, which finds the
 * display, sets the first index and derives the frame time; Update goes through Step, which moves
 * the index on and redraws. ImgFrame replaces the lookup and the drawing through virtual calls, so
 * timing and wrapping stay shared.
 */
#include "toolkit/SpriteFrame.h"

#include "platform/core/Time.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace tv {

void SpriteFrame::OnEnable() {
    if (restartsOnEnable()) {
        frameIndex = 0;
    }
}

void SpriteFrame::Start() {
    Begin();
}

void SpriteFrame::Update() {
    Step();
}

void SpriteFrame::Begin() {
    FindDisplay();
    const int count = static_cast<int>(sprites.size());
    frameIndex = isRandom && count > 0 ? Random::Range(0, count) : 0;
    // An fps of 0 or less gives a frame time of 0, so Step advances on every update in which time
    // moves.
    frame = fps > 0.0f ? 1.0f / fps : 0.0f;
    ShowFrame();
}

void SpriteFrame::Step() {
    const int count = static_cast<int>(sprites.size());
    if (count == 0) {
        return;
    }
    deltaTime += Time::deltaTime();
    if (deltaTime <= frame) {
        return;
    }
    // The excess is dropped, so one update advances at most one frame: at 10 fps, updates of 0.04
    // s step on the third, at 0.12.
    deltaTime = 0.0f;
    if (++frameIndex >= count) {
        frameIndex = 0;
        if (!Repeat) {
            gameObject()->SetActive(false);
        }
    }
    // Shown even after switching off, so the first frame is up when the object shows again.
    ShowFrame();
}

void SpriteFrame::FindDisplay() {
    if (!spriteRenderer) {
        spriteRenderer = GetComponent<SpriteRenderer>();
    }
}

void SpriteFrame::ShowFrame() {
    if (frameIndex < 0 || frameIndex >= static_cast<int>(sprites.size())) {
        return;
    }
    if (SpriteRenderer* r = spriteRenderer.Get()) {
        r->sprite = sprites[static_cast<size_t>(frameIndex)];
    }
}

void ImgFrame::FindDisplay() {
    if (isImage) {
        if (!image) {
            image = GetComponent<Image>();
        }
    } else {
        SpriteFrame::FindDisplay();
    }
}

void ImgFrame::ShowFrame() {
    if (!isImage) {
        SpriteFrame::ShowFrame();
        return;
    }
    if (frameIndex < 0 || frameIndex >= static_cast<int>(sprites.size())) {
        return;
    }
    if (Image* i = image.Get()) {
        i->sprite = sprites[static_cast<size_t>(frameIndex)];
    }
}

} // namespace tv
