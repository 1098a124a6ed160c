/*
 * Steps a scene by a fixed frame time and turns scripted gestures into queued input events. The
 * run methods and gestures advance through Frame(), which calls the hook, ticks the scene and
 * counts the frame. The single pointer and back calls only queue an event, so a frame must run
 * before it shows.
 */
#include "platform/headless/HeadlessRunner.h"

#include <algorithm>
#include <cmath>

namespace tv {

HeadlessRunner::HeadlessRunner(Scene& scene, float frameTime)
    : scene_(scene), frameTime_(frameTime > 0.0f ? frameTime : 1.0f / 60.0f) {}

void HeadlessRunner::Frame() {
    if (beforeFrame_) {
        beforeFrame_();
    }
    scene_.Tick(frameTime_);
    ++frames_;
}

void HeadlessRunner::RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
        Frame();
    }
}

void HeadlessRunner::RunFor(double seconds) {
    // Count against the frame total rather than summing floats, so long runs do not drift.
    auto target = static_cast<int64_t>(std::ceil(elapsed() / frameTime_ + seconds / frameTime_ - 1e-6));
    // At 1/60 s a frame, RunFor(0.1) after 10 frames targets ceil(10 + 6 - 1e-6) = 16; the small
    // subtraction keeps rounding noise from adding a frame.
    while (frames_ < target) {
        Frame();
    }
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    double end = elapsed() + timeoutSeconds;
    while (!predicate()) {
        // The predicate is tested before the time, so it gets one last check after the final
        // frame.
        if (elapsed() >= end) {
            return false;
        }
        Frame();
    }
    return true;
}

void HeadlessRunner::PointerDown(Vector2 screen) {
    scene_.input().Push({InputEvent::Kind::PointerDown, screen});
}
void HeadlessRunner::PointerMove(Vector2 screen) {
    scene_.input().Push({InputEvent::Kind::PointerMove, screen});
}
void HeadlessRunner::PointerUp(Vector2 screen) {
    scene_.input().Push({InputEvent::Kind::PointerUp, screen});
}
void HeadlessRunner::Back() {
    scene_.input().Push({InputEvent::Kind::Back, {}});
}

void HeadlessRunner::Tap(Vector2 screen) {
    PointerDown(screen);
    Frame();
    PointerUp(screen);
    Frame();
}

void HeadlessRunner::Drag(Vector2 from, Vector2 delta, double seconds) {
    // 0.1 s at 1/60 s gives 6 moves; a zero duration still gives one, which keeps the division
    // below valid.
    int steps = std::max(1, static_cast<int>(std::lround(seconds / frameTime_)));
    PointerDown(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        PointerMove({from.x + delta.x * t, from.y + delta.y * t});
        Frame();
    }
    PointerUp({from.x + delta.x, from.y + delta.y});
    Frame();
}

} // namespace tv
