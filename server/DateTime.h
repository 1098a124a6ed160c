// A local calendar date and time without a time zone, as the server's times are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// Year 1 to 9999, to the millisecond. The default value is the minimum date, 0001-01-01 00:00:00.
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    static constexpr DateTime MinValue() { return {}; }
    // A checked date: nullopt when a field is out of range (30 February, hour 24, ...).
    static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0, int millisecond = 0);
    // Reads "yyyy-MM-dd HH:mm:ss", the same with a 'T' between date and time, optional fractional
    // seconds, a trailing 'Z' or UTC offset (ignored: the time is taken as local as written), or a
    // date alone. Anything else gives nullopt.
    static std::optional<DateTime> TryParse(std::string_view text);
    // Milliseconds since 0001-01-01 00:00:00.
    static DateTime FromTotalMilliseconds(int64_t ms);

    int64_t TotalMilliseconds() const;
    double TotalMinutes() const { return static_cast<double>(TotalMilliseconds()) / 60000.0; }
    // Formats with the tokens yyyy, MM, dd, HH, mm, ss; other characters are copied.
    std::string Format(std::string_view pattern) const;
    DateTime AddSeconds(double seconds) const;

    // The device's local time: the source set by SetNowSource, else the device clock service.
    static DateTime Now();
    // Replaces where Now() reads from; an empty function restores the device clock service.
    static void SetNowSource(std::function<DateTime()> source);

    auto operator<=>(const DateTime&) const = default;
};

// Fractional minutes from a to b (negative when b is earlier).
double MinutesBetween(const DateTime& a, const DateTime& b);

} // namespace tv
