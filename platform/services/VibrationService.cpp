/*
 * Keeps the tallies behind the headless motor: a positive duration raises the count and total and
 * becomes the last one, while zero or less changes none of them.
 */
#include "platform/services/VibrationService.h"

#include "platform/core/Log.h"

#include <string>

namespace tv {

void HeadlessVibration::Vibrate(int milliseconds) {
    if (milliseconds <= 0) {
        Log::Error("Vibration: ignored a request of " + std::to_string(milliseconds) + " ms");
        return;
    }
    ++count_;
    total_ += milliseconds;
    last_ = milliseconds;
    Log::Info("Vibration: " + std::to_string(milliseconds) + " ms");
}

} // namespace tv
