// The server's sense of time: UTC seconds plus the local offset that day boundaries use.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace gameserver {

// A moment as the rules see it: UTC seconds and the local offset in force at that moment.
struct Moment {
    std::int64_t utc = 0;
    std::int32_t offset = 0;

    std::int64_t Local() const { return utc + offset; }
    // Days since 1970-01-01 in local time; the rules count daily limits by it.
    std::int64_t LocalDay() const;
};

// Source of the current time. Rules receive a Moment taken once per request and never read a clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Moment Now() const = 0;
    // The local offset that applied at a given UTC time, for writing stored times as local text.
    virtual std::int32_t OffsetAt(std::int64_t utc) const = 0;
};

// The machine's wall clock and time zone.
class SystemClock final : public Clock {
public:
    Moment Now() const override;
    std::int32_t OffsetAt(std::int64_t utc) const override;
};

// A clock that stands still until told otherwise; safe to move from another thread.
class ManualClock final : public Clock {
public:
    ManualClock(std::int64_t utc, std::int32_t offset) : utc_(utc), offset_(offset) {}
    Moment Now() const override { return {utc_.load(), offset_.load()}; }
    std::int32_t OffsetAt(std::int64_t) const override { return offset_.load(); }
    void Set(std::int64_t utc) { utc_ = utc; }
    void Advance(std::int64_t seconds) { utc_ += seconds; }
    void SetOffset(std::int32_t offset) { offset_ = offset; }

private:
    std::atomic<std::int64_t> utc_;
    std::atomic<std::int32_t> offset_;
};

// Writes local seconds as "yyyy-MM-dd HH:mm:ss".
std::string FormatLocal(std::int64_t localSeconds);

// UTC seconds of a local civil date-time, for tests and tools that think in calendar terms.
std::int64_t UtcFromLocal(int year, int month, int day, int hour, int minute, int second,
                          std::int32_t offset);

} // namespace gameserver
