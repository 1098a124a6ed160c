/*
 * Answers time queries from one process-wide clock pointer, with a built-in clock standing by so
 * that reads work before a scene binds its own.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace tv {
namespace {
Clock gFallback;
Clock* gClock = &gFallback;
} // namespace

float Time::deltaTime() {
    return gClock->deltaTime;
}
float Time::smoothDeltaTime() {
    return gClock->smoothDeltaTime;
}
float Time::fixedDeltaTime() {
    return gClock->fixedDeltaTime;
}
float Time::time() {
    return static_cast<float>(gClock->time);
}
float Time::unscaledTime() {
    return static_cast<float>(gClock->unscaledTime);
}
float Time::unscaledDeltaTime() {
    return gClock->unscaledDeltaTime;
}
float Time::timeScale() {
    return gClock->timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, and so does NaN, because std::max returns its first argument
    // when the comparison is false.
    gClock->timeScale = std::max(0.0f, scale);
}
int64_t Time::frameCount() {
    return gClock->frameCount;
}
bool Time::inFixedTimeStep() {
    return gClock->inFixedStep;
}

void Time::Bind(Clock* clock) {
    // Null selects the fallback, so gClock is never null and the getters need no check.
    gClock = clock ? clock : &gFallback;
}
Clock* Time::Bound() {
    return gClock;
}

} // namespace tv
