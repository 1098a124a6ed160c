// Turns SDL's mouse, touch and key events into the engine's pointer and back-key events.
#pragma once

#include "platform/input/Input.h"

#include <SDL.h>
#include <optional>

namespace tv::sdl {

// Follows one primary pointer: the left mouse button, or the first finger down. Positions come out in
// drawable pixels with the origin at the bottom left, so a high-DPI window reports real pixels.
class PointerTranslator {
public:
    // Window size in window coordinates and drawable size in pixels; they differ on high-DPI screens.
    void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
    // The engine event for an SDL event, or none when it is not pointer or back-key input.
    std::optional<InputEvent> Translate(const SDL_Event& event);
    bool held() const { return held_; }

private:
    std::optional<InputEvent> TranslateRaw(const SDL_Event& event);
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalized(float x, float y) const;

    int windowW_ = 1;
    int windowH_ = 1;
    int drawableW_ = 1;
    int drawableH_ = 1;
    Vector2 last_{};
    bool held_ = false;
    bool finger_ = false; // the held pointer is a finger
    SDL_FingerID fingerId_ = 0;
};

} // namespace tv::sdl
