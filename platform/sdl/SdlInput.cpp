/*
 * Turns one SDL event at a time into at most one engine event. Translate runs TranslateRaw, which
 * tracks a single press in held_, finger_ and fingerId_, and then remembers the last pointer
 * position. Mouse positions go through FromWindow and touches through FromNormalized, both scaled
 * by the sizes given to SetSizes, so those must be set first and refreshed on each resize. Losing
 * window focus ends a held press at the remembered position.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

namespace tv::sdl {

void PointerTranslator::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
    // At least 1, since FromWindow divides by the window size, which may be reported as 0.
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    drawableW_ = std::max(drawableW, 1);
    drawableH_ = std::max(drawableH, 1);
}

Vector2 PointerTranslator::FromWindow(float x, float y) const {
    // Scales to pixels and flips y, as SDL counts y downwards. In a 540 x 960 window with a 1080 x
    // 1920 drawable, (100, 200) becomes (200, 1520).
    const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
    const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
    return {x * sx, static_cast<float>(drawableH_) - y * sy};
}

Vector2 PointerTranslator::FromNormalized(float x, float y) const {
    return {x * static_cast<float>(drawableW_), (1.0f - y) * static_cast<float>(drawableH_)};
}

std::optional<InputEvent> PointerTranslator::Translate(const SDL_Event& e) {
    std::optional<InputEvent> out = TranslateRaw(e);
    // Back and Text events carry no real position; storing theirs would misplace the release sent
    // on focus loss.
    if (out && out->kind != InputEvent::Kind::Back && out->kind != InputEvent::Kind::Text) {
        last_ = out->position;
    }
    return out;
}

std::optional<InputEvent> PointerTranslator::TranslateRaw(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthesised mouse events; the finger events carry them instead.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || held_) {
            return std::nullopt;
        }
        held_ = true;
        finger_ = false;
        return InputEvent{InputEvent::Kind::PointerDown,
                          FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))};
    case SDL_MOUSEBUTTONUP:
        // A release counts only for a press the mouse itself began; one already ended by focus
        // loss sends no second PointerUp.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !held_ || finger_) {
            return std::nullopt;
        }
        held_ = false;
        return InputEvent{InputEvent::Kind::PointerUp,
                          FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))};
    case SDL_MOUSEMOTION:
        // Moves pass without a button held, so hovering is reported, but not while a finger
        // steers.
        if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) {
            return std::nullopt;
        }
        return InputEvent{InputEvent::Kind::PointerMove,
                          FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))};
    case SDL_FINGERDOWN:
        if (held_) {
            return std::nullopt; // only the first finger steers
        }
        held_ = true;
        finger_ = true;
        fingerId_ = e.tfinger.fingerId;
        return InputEvent{InputEvent::Kind::PointerDown, FromNormalized(e.tfinger.x, e.tfinger.y)};
    case SDL_FINGERMOTION:
        if (!finger_ || e.tfinger.fingerId != fingerId_) {
            return std::nullopt;
        }
        return InputEvent{InputEvent::Kind::PointerMove, FromNormalized(e.tfinger.x, e.tfinger.y)};
    case SDL_FINGERUP:
        if (!finger_ || e.tfinger.fingerId != fingerId_) {
            return std::nullopt;
        }
        held_ = false;
        finger_ = false;
        return InputEvent{InputEvent::Kind::PointerUp, FromNormalized(e.tfinger.x, e.tfinger.y)};
    case SDL_KEYDOWN:
        // Only Back ignores key repeat; a held Backspace or Return keeps sending its character.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
            return InputEvent{InputEvent::Kind::Back, {}};
        }
        // Editing keys reach a focused text field as the characters it understands.
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
            return InputEvent{InputEvent::Kind::Text, {}, "\b"};
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            return InputEvent{InputEvent::Kind::Text, {}, "\n"};
        }
        return std::nullopt;
    case SDL_TEXTINPUT:
        return InputEvent{InputEvent::Kind::Text, {}, e.text.text};
    case SDL_WINDOWEVENT:
        // A press that leaves with the focus would otherwise stay held forever.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && held_) {
            held_ = false;
            finger_ = false;
            return InputEvent{InputEvent::Kind::PointerUp, last_};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace tv::sdl
