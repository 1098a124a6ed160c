#include "lobby/ToastManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace tv {

ToastManager::ToastManager() {
    RegisterInvokable("HideMessage", &ToastManager::HideMessage);
}

void ToastManager::Awake() {
    SceneInstance<ToastManager>::Set(*this);
}

void ToastManager::Message(const std::string& msg, float fShowTime) {
    shown.push_back(msg);
    Log::Info("Toast: " + msg);
    if (Text* text = ToastText.Get()) {
        text->text = msg;
    }
    if (GameObject* panel = TrToast.Get()) {
        panel->SetActive(true);
    }
    CancelInvoke("HideMessage");
    Invoke("HideMessage", fShowTime);
}

void ToastManager::SimMessage(const std::string& msg, float fShowTime) {
    Message(msg, fShowTime);
}

void ToastManager::HideMessage() {
    if (GameObject* panel = TrToast.Get()) {
        panel->SetActive(false);
    }
}

} // namespace tv
