// The vibration service on the desktop: a haptic device or game controller's rumble when present.
#pragma once

#include "platform/sdl/SdlHandles.h"
#include "platform/services/VibrationService.h"

#include <SDL.h>

namespace tv::sdl {

// Rumbles the first haptic device that can, and logs each request; with no device it only logs,
// so a run can still be followed.
class SdlVibration final : public VibrationService {
public:
    SdlVibration();
    ~SdlVibration() override;
    SdlVibration(const SdlVibration&) = delete;
    SdlVibration& operator=(const SdlVibration&) = delete;

    void Vibrate(int milliseconds) override;
    bool hasDevice() const { return haptic_ != nullptr; }
    int count() const { return count_; }

private:
    HapticHandle haptic_;
    bool subsystem_ = false;
    int count_ = 0;
};

} // namespace tv::sdl
