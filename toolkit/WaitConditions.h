// Wait conditions for timed sequences that mix a time with a predicate.
#pragma once

#include "platform/core/Time.h"

#include <functional>

namespace tv {

// Waits at least sec seconds of scaled time, then for as long as the predicate holds.
class WaitForSecondsAndWhile {
public:
    WaitForSecondsAndWhile(float sec, std::function<bool()> predicate)
        : end_(Time::time() + sec), predicate_(std::move(predicate)) {}
    bool keepWaiting() const { return Time::time() < end_ || (predicate_ && predicate_()); }
    bool IsDone() const { return !keepWaiting(); }

private:
    float end_;
    std::function<bool()> predicate_;
};

// Waits for as long as the predicate holds, at most sec seconds of scaled time.
class WaitForSecondsOrWhile {
public:
    WaitForSecondsOrWhile(float sec, std::function<bool()> predicate)
        : end_(Time::time() + sec), predicate_(std::move(predicate)) {}
    bool keepWaiting() const { return Time::time() < end_ && predicate_ && predicate_(); }
    bool IsDone() const { return !keepWaiting(); }

private:
    float end_;
    std::function<bool()> predicate_;
};

} // namespace tv
