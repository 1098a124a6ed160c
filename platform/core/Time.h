// Scene time as game code reads it: scaled, unscaled, fixed-step and smoothed frame times.
#pragma once

#include <cstdint>

namespace tv {

// The clock one scene advances; Time reads the clock of the current scene.
struct Clock {
    double time = 0.0;         // scaled seconds since the scene started
    double unscaledTime = 0.0; // real seconds since the scene started
    double fixedTime = 0.0;    // scaled seconds covered by fixed steps
    float deltaTime = 0.0f;    // scaled frame time (fixed step inside a fixed step)
    float frameDeltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
    static bool inFixedTimeStep();

    // Binds the clock that the statics read; the scene does this on creation.
    static void Bind(Clock* clock);
    static Clock* Bound();
};

} // namespace tv
