/*
 * Turns UTC seconds into local days and local text, and turns calendar fields back into UTC
 * seconds. Day numbers count from 1970-01-01, and FloorDiv keeps them right for earlier times.
 * SystemClock pairs the current second with the offset that OffsetAt finds for it through a
 * per-thread cache.
 */
#include "gameserver/Clock.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace gameserver {

namespace {

// Rounds down where `/` rounds toward zero: FloorDiv(-1, 86400) is -1, so the second before 1970
// falls in day -1, not day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Howard Hinnant's civil-from-days and days-from-civil, exact for the proleptic Gregorian calendar.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Counts from 0000-03-01, so a leap day comes last in its year. Day 0 becomes 719468: era 4,
    // yoe 369, doy 306, which gives 1970-01-01.
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::int64_t Moment::LocalDay() const {
    return FloorDiv(Local(), 86400);
}

Moment SystemClock::Now() const {
    const auto now = std::chrono::system_clock::now();
    const std::int64_t utc = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return {utc, OffsetAt(utc)};
}

std::int32_t SystemClock::OffsetAt(std::int64_t utc) const {
    // localtime_r takes the C library's time-zone lock on every call, and a reply formats several
    // times; zone offsets change only on quarter-hour boundaries, so each thread keeps the offsets
    // of the quarter hours it has looked up.
    struct Entry {
        std::int64_t quarter = INT64_MIN;
        std::int32_t offset = 0;
    };
    thread_local std::array<Entry, 64> cache;
    const std::int64_t quarter = utc >= 0 ? utc / 900 : (utc - 899) / 900;
    // Quarters 64 apart (16 hours) share a slot and replace each other, so the stored quarter must
    // match before its offset is used.
    Entry& e = cache[static_cast<std::size_t>(quarter & 63)];
    if (e.quarter == quarter) {
        return e.offset;
    }
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        // A failed lookup yields offset 0 and is not cached, so the next call tries again.
        return 0;
    }
    e = {quarter, static_cast<std::int32_t>(local.tm_gmtoff)};
    return e.offset;
}

std::string FormatLocal(std::int64_t localSeconds) {
    const std::int64_t days = FloorDiv(localSeconds, 86400);
    const std::int64_t rest = localSeconds - days * 86400;
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return text;
}

// No field is range-checked. 1970-01-01 09:00:00 with offset 32400 gives 0.
std::int64_t UtcFromLocal(int year, int month, int day, int hour, int minute, int second,
                          std::int32_t offset) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

} // namespace gameserver
