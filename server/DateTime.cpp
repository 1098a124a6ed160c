/*
 * Converts between calendar fields and a count of milliseconds from 0001-01-01, and reads and
 * writes dates as text. Parsed text ends in the same range check as a date made from numbers.
 * Adding seconds goes through the count: fields become milliseconds, the offset is added, and the
 * sum is split into fields again. The two day conversions mirror each other and must be changed
 * together. The current time comes from one shared, replaceable source, or from the device clock
 * when none is set.
 */
#include "server/DateTime.h"

#include "platform/services/DeviceClock.h"
#include "platform/services/Services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

namespace tv {

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table. Make tests the month before it calls this.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 to the given date (proleptic Gregorian calendar).
constexpr int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps it out of the month arithmetic.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March: 1 April gives (153 * 1 + 2) / 5 = 31, and 1 February gives (153 * 11 +
    // 2) / 5 = 337.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year cycle has 146097 days. For 0001-01-01 the year becomes 0 and doy is 306, so the
    // result is 0.
    return era * 146097 + doe - 306; // 0 at 0000-03-01 shifted so 0001-01-01 is day 0
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 306;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the cycle's last day, 146096, this gives
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kEpochDay = DaysFromCivil(1, 1, 1);

// Reads exactly `count` digits at pos.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // Position and output change only after all digits have passed, so a failed read leaves both
    // untouched.
    pos += count;
    out = value;
    return true;
}

// Moves on only when the character matches, so callers can also use it to test for optional
// characters.
bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<DateTime> DateTime::Make(int y, int mo, int d, int h, int mi, int s, int ms) {
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 ||
        mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) {
        return std::nullopt;
    }
    return DateTime{y, mo, d, h, mi, s, ms};
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, mo) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d)) {
        return std::nullopt;
    }
    if (pos < text.size()) {
        if (!Expect(text, pos, ' ') && !Expect(text, pos, 'T')) {
            return std::nullopt;
        }
        if (!ReadDigits(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, mi)) {
            return std::nullopt;
        }
        // Seconds may be left out: "12:30" is read with second 0.
        if (Expect(text, pos, ':') && !ReadDigits(text, pos, 2, s)) {
            return std::nullopt;
        }
        if (Expect(text, pos, '.')) {
            size_t start = pos;
            // Each digit weighs a tenth of the one before: ".25" gives 200 + 50 = 250. From the
            // fourth digit on the scale is 0, so ".1239" is cut to 123.
            int scale = 100;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                ms += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start) {
                return std::nullopt;
            }
        }
        if (Expect(text, pos, 'Z')) {
            // UTC marker: the time is kept as written.
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
            int oh = 0, om = 0;
            if (!ReadDigits(text, pos, 2, oh)) {
                return std::nullopt;
            }
            // The colon is optional and so are the offset's minutes: "+09:00", "+0900" and "+09"
            // all pass, and the values read are dropped.
            Expect(text, pos, ':');
            if (pos < text.size() && !ReadDigits(text, pos, 2, om)) {
                return std::nullopt;
            }
        }
        if (pos != text.size()) {
            return std::nullopt;
        }
    }
    // Only the shape has been checked so far; Make refuses text such as "2023-02-30".
    return Make(y, mo, d, h, mi, s, ms);
}

int64_t DateTime::TotalMilliseconds() const {
    int64_t days = DaysFromCivil(year, month, day) - kEpochDay;
    // One day and one hour after the start gives ((1 * 24 + 1) * 60) * 60000 = 90000000.
    return ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + millisecond;
}

DateTime DateTime::FromTotalMilliseconds(int64_t ms) {
    // Times before the first date are held at the minimum, so subtracting too much in AddSeconds
    // does not produce a year below 1.
    if (ms < 0) {
        return MinValue();
    }
    DateTime t;
    int64_t days = ms / 86400000LL;
    int64_t rest = ms % 86400000LL;
    CivilFromDays(days + kEpochDay, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000LL);
    t.minute = static_cast<int>(rest / 60000LL % 60);
    t.second = static_cast<int>(rest / 1000LL % 60);
    t.millisecond = static_cast<int>(rest % 1000LL);
    return t;
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Rounded to the nearest millisecond: 1.25 seconds adds 1250.
    return FromTotalMilliseconds(TotalMilliseconds() + static_cast<int64_t>(std::llround(seconds * 1000.0)));
}

std::string DateTime::Format(std::string_view pattern) const {
    std::string out;
    auto put = [&out](int value, int width) {
        char buf[8];
        auto res = std::to_chars(buf, buf + sizeof buf, value);
        // Pads with zeros on the left but never cuts: 7 at width 2 becomes "07", and year 45
        // becomes "0045".
        for (int pad = width - static_cast<int>(res.ptr - buf); pad > 0; --pad) {
            out += '0';
        }
        out.append(buf, res.ptr);
    };
    for (size_t i = 0; i < pattern.size();) {
        std::string_view rest = pattern.substr(i);
        // Tokens are case-sensitive, which separates MM (month) from mm (minute). A lone "M"
        // matches none and is copied.
        if (rest.starts_with("yyyy")) {
            put(year, 4);
            i += 4;
        } else if (rest.starts_with("MM")) {
            put(month, 2);
            i += 2;
        } else if (rest.starts_with("dd")) {
            put(day, 2);
            i += 2;
        } else if (rest.starts_with("HH")) {
            put(hour, 2);
            i += 2;
        } else if (rest.starts_with("mm")) {
            put(minute, 2);
            i += 2;
        } else if (rest.starts_with("ss")) {
            put(second, 2);
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

namespace {
// Created on first use, so it can be called during static initialisation. An empty function means
// that no replacement is set.
std::function<DateTime()>& NowSource() {
    static std::function<DateTime()> source;
    return source;
}
} // namespace

DateTime DateTime::Now() {
    if (const auto& source = NowSource()) {
        return source();
    }
    const CalendarTime local = Services::clock().LocalNow();
    // A clock may report second 60 for a leap second; it is held at 59, the highest value Make
    // accepts.
    return DateTime{local.year,       local.month,  local.day,
                    local.hour,       local.minute, std::min(local.second, 59),
                    local.millisecond};
}

void DateTime::SetNowSource(std::function<DateTime()> source) {
    NowSource() = std::move(source);
}

double MinutesBetween(const DateTime& a, const DateTime& b) {
    // Subtracts whole milliseconds before dividing: 10:00:00 to 10:01:30 is 90000 / 60000 = 1.5.
    return static_cast<double>(b.TotalMilliseconds() - a.TotalMilliseconds()) / 60000.0;
}

} // namespace tv
