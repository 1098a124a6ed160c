/*
 * Folds queued pointer, key and text events into one frame's state, and gives the play field a
 * filtered view of it. Sample() clears the one-frame flags, then applies events in order, while
 * the held flag and position carry over between frames. The button queries read false while the UI
 * owns the press; position and back key ignore that claim.
 */
#include "platform/input/Input.h"

#include "platform/core/Scene.h"

namespace tv {

void InputState::Sample() {
    down_ = false;
    up_ = false;
    back_ = false;
    text_.clear();
    // The claim outlives the release by one frame: held_ is already false then, but claimed_ is
    // cleared only by the next Sample(), so the UI also keeps the release.
    if (!held_) {
        claimed_ = false;
    }
    while (!queue_.empty()) {
        InputEvent e = queue_.front();
        queue_.pop_front();
        switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            if (held_) {
                break; // a second down without an up: keep the press we have
            }
            if (up_) {
                // Released and pressed again within a frame: the rest waits for the next frame so
                // each press is seen once.
                queue_.push_front(e);
                // Down, up, down, up queued together gives two frames, each with one press and one
                // release; later events stay queued behind the second press.
                return;
            }
            down_ = true;
            held_ = true;
            claimed_ = false;
            position_ = e.position;
            break;
        case InputEvent::Kind::PointerMove:
            position_ = e.position;
            break;
        case InputEvent::Kind::PointerUp:
            // An up without a press reports no release, yet still moves the pointer.
            if (held_) {
                up_ = true;
                held_ = false;
            }
            position_ = e.position;
            break;
        case InputEvent::Kind::Back:
            back_ = true;
            break;
        case InputEvent::Kind::Text:
            text_ += e.text;
            break;
        }
    }
}

namespace {
const InputState* FieldInput() {
    Scene* scene = Scene::Current();
    if (!scene || scene->input().claimedByUI()) {
        return nullptr;
    }
    return &scene->input();
}
} // namespace

bool Input::GetMouseButtonDown(int button) {
    const InputState* s = FieldInput();
    return button == 0 && s && s->pointerDown();
}
bool Input::GetMouseButton(int button) {
    const InputState* s = FieldInput();
    return button == 0 && s && s->pointerHeld();
}
bool Input::GetMouseButtonUp(int button) {
    const InputState* s = FieldInput();
    return button == 0 && s && s->pointerUp();
}
Vector3 Input::mousePosition() {
    Scene* scene = Scene::Current();
    if (!scene) {
        return {};
    }
    Vector2 p = scene->input().pointerPosition();
    return {p.x, p.y, 0.0f};
}
bool Input::GetBackKeyDown() {
    Scene* scene = Scene::Current();
    return scene && scene->input().backPressed();
}

} // namespace tv
