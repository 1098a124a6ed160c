// Button presses for the headless loop, through the real UI hit test.
#include "platform/core/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/ui/UISystem.h"

namespace tv {

bool HeadlessRunner::IsButtonInteractive(std::string_view name) const {
    UISystem* ui = scene_.FindSystem<UISystem>();
    return ui && ui->IsButtonInteractive(name);
}

bool HeadlessRunner::PressButton(std::string_view name) {
    UISystem& ui = scene_.GetSystem<UISystem>();
    std::string reason;
    if (!ui.IsButtonInteractive(name, &reason)) {
        Log::Error("PressButton: " + std::string(name) + " cannot be pressed: " + reason);
        return false;
    }
    Vector2 centre{};
    ui.ButtonScreenCenter(name, centre);
    Tap(centre);
    return true;
}

} // namespace tv
