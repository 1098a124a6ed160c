// Buzzes the device when the player's vibration switch allows it.
#pragma once

#include "platform/services/VibrationService.h"

namespace tv {

class Vibration {
public:
    // Asks the bound vibration service for `milliseconds`, only while SoundManager's vibration
    // setting is on; without a sound manager or a service nothing happens.
    static void Vibrate(int milliseconds);

    // Makes service the device that buzzes (the caller keeps it alive); nullptr unbinds. Returns the
    // service bound before.
    static VibrationService* Bind(VibrationService* service);
    static VibrationService* service();
};

} // namespace tv
