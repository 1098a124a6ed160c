/*
 * Converts between Unix milliseconds and calendar fields, and reads the system's time and zone
 * offset. The calendar conversions apply no zone; local time is made by shifting the UTC count
 * first.
 */
#include "platform/services/DeviceClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tv {
namespace {

constexpr int64_t kMillisPerDay = 86'400'000;

// Rounds towards negative infinity, where plain division rounds towards zero; this keeps times
// before 1970 in the right day or second.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

CalendarTime CalendarTime::FromUnixMillis(int64_t millis) {
    using namespace std::chrono;
    // For -1 this gives day -1 and a rest of 86,399,999, which is 1969-12-31 23:59:59.999.
    const int64_t days = FloorDiv(millis, kMillisPerDay);
    const int64_t rest = millis - days * kMillisPerDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    CalendarTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(rest / 3'600'000);
    t.minute = static_cast<int>(rest / 60'000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

int64_t CalendarTime::ToUnixMillis() const {
    using namespace std::chrono;
    const sys_days date{year_month_day{std::chrono::year{year},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}};
    const int64_t days = date.time_since_epoch().count();
    return days * kMillisPerDay + int64_t{hour} * 3'600'000 + int64_t{minute} * 60'000 +
           int64_t{second} * 1000 + millisecond;
}

std::string CalendarTime::ToString() const {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

int64_t DeviceClock::LocalNowMillis() const {
    const int64_t utc = UtcNowMillis();
    // An offset of 7200 seconds adds 7,200,000 ms, so FromUnixMillis on the result yields local
    // wall-clock fields.
    return utc + int64_t{UtcOffsetSeconds(utc)} * 1000;
}

int64_t SystemDeviceClock::UtcNowMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The offset is looked up for the given moment, so it follows daylight saving; a failed lookup
// gives 0, the same as UTC.
int32_t SystemDeviceClock::UtcOffsetSeconds(int64_t utcMillis) const {
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(utcMillis, 1000));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return 0;
    }
    return static_cast<int32_t>(local.tm_gmtoff);
}

} // namespace tv
