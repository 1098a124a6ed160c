// The device's calendar clock, for dates the game keeps (beads, gifts, the wheel), apart from play time.
#pragma once

#include <cstdint>
#include <string>

namespace tv {

// A calendar date and time of day, in local time or UTC as its source says.
struct CalendarTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    // The date of a count of milliseconds since 1970-01-01 00:00 (negative counts reach back before it).
    static CalendarTime FromUnixMillis(int64_t millis);
    int64_t ToUnixMillis() const;
    // "yyyy-MM-dd HH:mm:ss".
    std::string ToString() const;
    bool operator==(const CalendarTime&) const = default;
};

// Now, in UTC and local time. Play timing never reads this; the scene clock does that.
class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t UtcNowMillis() const = 0;
    // Local time minus UTC at that instant, in seconds.
    virtual int32_t UtcOffsetSeconds(int64_t utcMillis) const = 0;

    // Local wall-clock time as milliseconds since 1970-01-01 00:00 of the local calendar.
    int64_t LocalNowMillis() const;
    CalendarTime UtcNow() const { return CalendarTime::FromUnixMillis(UtcNowMillis()); }
    CalendarTime LocalNow() const { return CalendarTime::FromUnixMillis(LocalNowMillis()); }
};

// The operating system's clock and time zone.
class SystemDeviceClock final : public DeviceClock {
public:
    int64_t UtcNowMillis() const override;
    int32_t UtcOffsetSeconds(int64_t utcMillis) const override;
};

// A clock tests set and move by hand, with a fixed offset from UTC.
class FakeDeviceClock final : public DeviceClock {
public:
    explicit FakeDeviceClock(int64_t utcMillis = 0, int32_t offsetSeconds = 0)
        : utcMillis_(utcMillis), offsetSeconds_(offsetSeconds) {}

    int64_t UtcNowMillis() const override { return utcMillis_; }
    int32_t UtcOffsetSeconds(int64_t) const override { return offsetSeconds_; }

    void SetUtc(const CalendarTime& utc) { utcMillis_ = utc.ToUnixMillis(); }
    // Sets the clock so local time reads local.
    void SetLocal(const CalendarTime& local) {
        utcMillis_ = local.ToUnixMillis() - int64_t{offsetSeconds_} * 1000;
    }
    void SetUtcMillis(int64_t millis) { utcMillis_ = millis; }
    void SetOffsetSeconds(int32_t offset) { offsetSeconds_ = offset; }
    void AdvanceSeconds(double seconds) { utcMillis_ += static_cast<int64_t>(seconds * 1000.0); }

private:
    int64_t utcMillis_;
    int32_t offsetSeconds_;
};

} // namespace tv
