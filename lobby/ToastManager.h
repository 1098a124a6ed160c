// Short messages shown for a few seconds over the lobby or the castle view.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/SceneInstance.h"

#include <string>
#include <vector>

namespace tv {

class Text;

class ToastManager : public Behaviour {
public:
    // The scene's ToastManager, or null.
    static ToastManager* Instance() { return SceneInstance<ToastManager>::Get(); }

    ToastManager();
    ToastManager(const ToastManager&) = default;
    ~ToastManager() override = default;

    void Awake() override;

    // Shows msg over the lobby for fShowTime seconds.
    void Message(const std::string& msg, float fShowTime);
    // Shows msg over the castle view for fShowTime seconds.
    void SimMessage(const std::string& msg, float fShowTime);
    void HideMessage();

    // The toast panel and its text.
    Ref<GameObject> TrToast;
    Ref<Text> ToastText;
    // Every message shown, oldest first.
    std::vector<std::string> shown;
};

} // namespace tv
