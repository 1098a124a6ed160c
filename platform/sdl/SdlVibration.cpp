/*
 * Opens the first haptic device that supports rumble and plays timed rumbles on it, logging
 * requests whether or not a device was found.
 */
#include "platform/sdl/SdlVibration.h"

#include "platform/core/Log.h"

#include <string>

namespace tv::sdl {

SdlVibration::SdlVibration() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Info(std::string("Vibration: no haptics subsystem (") + SDL_GetError() +
                  "); requests are logged");
        return;
    }
    subsystem_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        // A device that fails a check below is closed by h at the end of its pass; the first that
        // passes ends the loop.
        HapticHandle h(SDL_HapticOpen(i));
        if (h && SDL_HapticRumbleSupported(h.get()) == SDL_TRUE && SDL_HapticRumbleInit(h.get()) == 0) {
            haptic_ = std::move(h);
            Log::Info(std::string("Vibration: using ") +
                      (SDL_HapticName(i) ? SDL_HapticName(i) : "haptic device"));
        }
    }
    if (!haptic_) {
        Log::Info("Vibration: no haptic device; requests are logged");
    }
}

SdlVibration::~SdlVibration() {
    // Closed by hand, because members are destroyed after this body, when the haptic subsystem has
    // already stopped.
    haptic_.reset();
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
}

void SdlVibration::Vibrate(int milliseconds) {
    if (milliseconds <= 0) {
        Log::Error("Vibration: ignored a request of " + std::to_string(milliseconds) + " ms");
        return;
    }
    // Counts each valid request, even when nothing rumbles.
    ++count_;
    if (haptic_ && SDL_HapticRumblePlay(haptic_.get(), 0.75f, static_cast<Uint32>(milliseconds)) == 0) {
        Log::Info("Vibration: " + std::to_string(milliseconds) + " ms");
        return;
    }
    Log::Info("Vibration: " + std::to_string(milliseconds) + " ms (no device)");
}

} // namespace tv::sdl
