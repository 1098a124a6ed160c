// The primary pointer and the back key, sampled once per frame; the UI claims presses it takes.
#pragma once

#include "platform/core/Math.h"

#include <deque>
#include <string>

namespace tv {

// One change the backend reports: the pointer went down, moved, went up, the back key was pressed,
// or text was typed.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Back, Text };
    Kind kind = Kind::PointerMove;
    Vector2 position{}; // screen pixels, origin bottom left
    // For Text: UTF-8 characters typed, where '\b' erases one character and '\n' ends the edit.
    std::string text{};
};

// What the pointer and back key did this frame. Events queue up between frames and are folded
// into the state when the frame samples them, so a press and release inside one frame both show.
class InputState {
public:
    void Push(const InputEvent& event) { queue_.push_back(event); }
    // The events waiting for the next frame (what a recording keeps).
    const std::deque<InputEvent>& queued() const { return queue_; }
    // Folds the queued events into this frame's state.
    void Sample();

    bool pointerDown() const { return down_; }
    bool pointerHeld() const { return held_; }
    bool pointerUp() const { return up_; }
    Vector2 pointerPosition() const { return position_; }
    bool backPressed() const { return back_; }
    // Text typed this frame, in the form of InputEvent::text.
    const std::string& textInput() const { return text_; }

    // Set by the UI when this frame's press landed on an interactive element; such a press, its
    // drag and its release do not reach the play field.
    bool claimedByUI() const { return claimed_; }
    void Claim() { claimed_ = true; }

private:
    std::deque<InputEvent> queue_;
    Vector2 position_{};
    bool down_ = false;
    bool held_ = false;
    bool up_ = false;
    bool back_ = false;
    bool claimed_ = false;
    std::string text_;
};

// The play-field view of the current scene's input, in the shape game code reads it: pointer
// buttons read false while the UI owns the press.
class Input {
public:
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vector3 mousePosition();
    static bool GetBackKeyDown();
};

} // namespace tv
