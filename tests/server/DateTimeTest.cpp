/*
 * Checks parsing, millisecond conversion, arithmetic and formatting of the server's date and time
 * type. Parsing is compared with a table in which an empty optional means the text must be
 * refused.
 */
#include "server/DateTime.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

struct ParseCase {
    const char* text;
    std::optional<DateTime> expected;
};

TEST(DateTime, ParsesTheServerFormsLeniently) {
    // A fraction is read as part of a second, so .25 is 250 ms. A zone offset is accepted but does
    // not shift the hour.
    const ParseCase cases[] = {
        {"2026-03-05 07:08:09", DateTime{2026, 3, 5, 7, 8, 9, 0}},
        {"2026-03-05T07:08:09", DateTime{2026, 3, 5, 7, 8, 9, 0}},
        {"2026-03-05T07:08:09.25Z", DateTime{2026, 3, 5, 7, 8, 9, 250}},
        {"2026-03-05T07:08:09+09:00", DateTime{2026, 3, 5, 7, 8, 9, 0}},
        {"2026-03-05 07:08", DateTime{2026, 3, 5, 7, 8, 0, 0}},
        {" 2024-02-29 ", DateTime{2024, 2, 29, 0, 0, 0, 0}},
        {"2025-02-29 00:00:00", std::nullopt},
        {"2026-03-05 24:00:00", std::nullopt},
        {"2026-3-5 07:08:09", std::nullopt},
        {"2026-03-05 07:08:09 trailing", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime::TryParse(c.text), c.expected) << c.text;
    }
}

TEST(DateTime, MillisecondsRoundTripAcrossLeapDaysAndCountFromYearOne) {
    EXPECT_EQ(DateTime::MinValue().TotalMilliseconds(), 0);
    const DateTime leap{2024, 2, 29, 23, 59, 59, 999};
    EXPECT_EQ(DateTime::FromTotalMilliseconds(leap.TotalMilliseconds()), leap);
    // One millisecond more carries through every field, past midnight on the leap day.
    EXPECT_EQ(leap.AddSeconds(0.001), (DateTime{2024, 3, 1, 0, 0, 0, 0}));
    // 30 minutes to midnight, then 45.5 after it.
    EXPECT_DOUBLE_EQ(MinutesBetween(DateTime{2026, 1, 1, 23, 30}, DateTime{2026, 1, 2, 0, 45, 30}), 75.5);
    EXPECT_EQ(leap.Format("yyyyMMdd HH:mm:ss"), "20240229 23:59:59");
}

} // namespace
} // namespace tv
