// The headless run loop: a virtual clock with a fixed frame time and scripted pointer and key input.
#pragma once

#include "platform/core/Scene.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace tv {

// Drives one scene frame by frame with no window. Each frame lasts exactly frameTime seconds of
// unscaled time, so a run depends only on its script, its seed and the replies it gets.
class HeadlessRunner {
public:
    explicit HeadlessRunner(Scene& scene, float frameTime = 1.0f / 60.0f);

    Scene& scene() { return scene_; }
    float frameTime() const { return frameTime_; }
    int64_t framesRun() const { return frames_; }
    // Unscaled seconds run so far.
    double elapsed() const { return static_cast<double>(frames_) * frameTime_; }

    void RunFrames(int count);
    // Runs whole frames until at least seconds of unscaled time have passed.
    void RunFor(double seconds);
    // Runs frames until the predicate holds (checked before each frame) or the time runs out;
    // tells whether it held.
    bool RunUntil(const std::function<bool()>& predicate, double timeoutSeconds);

    // Pointer positions are screen pixels, origin bottom left.
    void PointerDown(Vector2 screen);
    void PointerMove(Vector2 screen);
    void PointerUp(Vector2 screen);
    // Press and release at one point, one frame apart.
    void Tap(Vector2 screen);
    // Presses at from, moves by (dx, dy) pixels evenly over the given seconds, then releases.
    void Drag(Vector2 from, Vector2 delta, double seconds);
    void Back();

    // Taps the centre of the named UI button through the real hit test. Fails, with a logged
    // reason, when no such button is shown or something else is on top of it.
    bool PressButton(std::string_view name);
    // Whether the named button is shown, interactable and on top at its centre.
    bool IsButtonInteractive(std::string_view name) const;

    // Runs before every frame; the network layer uses it to hold the virtual clock while a
    // request is in flight, the autopilot to steer.
    void SetBeforeFrame(std::function<void()> hook) { beforeFrame_ = std::move(hook); }

private:
    void Frame();

    Scene& scene_;
    float frameTime_;
    int64_t frames_ = 0;
    std::function<void()> beforeFrame_;
};

} // namespace tv
