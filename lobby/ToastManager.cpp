/*
 * Shows one message at a time on a shared panel and hides it after a delay. Message swaps the
 * text, pops the panel in if it was hidden and schedules HideMessage by name; SimMessage takes the
 * same path.
 */
#include "lobby/ToastManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"

namespace tv {

namespace {
constexpr float kPopTime = 0.35f;
} // namespace

ToastManager::ToastManager() {
    // The name must match the string given to Invoke and CancelInvoke.
    RegisterInvokable("HideMessage", &ToastManager::HideMessage);
}

ToastManager::~ToastManager() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void ToastManager::Awake() {
    Instance = this;
}

void ToastManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void ToastManager::Message(const std::string& msg, float fShowTime) {
    shown.push_back(msg);
    Log::Info("Toast: " + msg);
    if (Text* text = ToastText.Get()) {
        text->text = msg;
    }
    if (GameObject* panel = TrToast.Get()) {
        // A toast that was not showing pops in; a new message over one showing only swaps the text.
        if (!panel->activeSelf()) {
            panel->SetActive(true);
            GameObjectExtension::KillTween(panel);
            GameObjectExtension::AddTween(panel, new TweenPop(kPopTime));
        }
    }
    // Each message gets its full time: one shown at 0 s for 2 s and replaced at 1.5 s by another
    // for 2 s hides at 3.5 s, not at 2 s.
    CancelInvoke("HideMessage");
    Invoke("HideMessage", fShowTime);
}

void ToastManager::SimMessage(const std::string& msg, float fShowTime) {
    Message(msg, fShowTime);
}

void ToastManager::HideMessage() {
    if (GameObject* panel = TrToast.Get()) {
        // A pop cut short would leave the panel partly scaled, so the tween is stopped first and
        // the scale then reset.
        GameObjectExtension::KillTween(panel);
        panel->transform().SetLocalScale(Vector3::One());
        panel->SetActive(false);
    }
}

} // namespace tv
