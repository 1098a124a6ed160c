/*
 * Passes a buzz on only when a SoundManager exists and its vibration switch is on. Vibrate, Bind
 * and service share one static pointer; while it is null, the app's own vibration service is used
 * instead.
 */
#include "services/Vibration.h"

#include "platform/services/Services.h"
#include "services/SoundManager.h"

namespace tv {

namespace {
VibrationService*& Bound() {
    static VibrationService* bound = nullptr;
    return bound;
}
} // namespace

void Vibration::Vibrate(int milliseconds) {
    SoundManager* sound = SoundManager::Instance();
    if (!sound || !sound->infoSetting.bVibrate) {
        return;
    }
    // A device bound here wins; otherwise the app's vibration service buzzes.
    VibrationService* device = Bound() ? Bound() : &Services::vibration();
    device->Vibrate(milliseconds);
}

VibrationService* Vibration::Bind(VibrationService* service) {
    VibrationService* before = Bound();
    Bound() = service;
    return before;
}

VibrationService* Vibration::service() {
    return Bound();
}

} // namespace tv
