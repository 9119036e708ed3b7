// Unix seconds to a UTC calendar date: the epoch, leap days, far past and far future, and the
// whole 64-bit range without overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/clock.h"

namespace {

using engine::utc_date_time;
using engine::UtcDateTime;

TEST(UtcDate, KnownInstants) {
    // The instants cover both signs, the turn of a year and the century rule for leap years in
    // both directions.
    struct Case {
        int64_t seconds;
        UtcDateTime want;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {946728000, {2000, 1, 1, 12, 0, 0}},
        {951782400, {2000, 2, 29, 0, 0, 0}},   // a leap day of a century year
        {-1, {1969, 12, 31, 23, 59, 59}},      // one second before the epoch
        {-2208988800, {1900, 1, 1, 0, 0, 0}},  // 1900 is no leap year
        {-5364662400, {1800, 1, 1, 0, 0, 0}},
        {253402300799, {9999, 12, 31, 23, 59, 59}},
        {253402300800, {10000, 1, 1, 0, 0, 0}},
        {-62135596800, {1, 1, 1, 0, 0, 0}},
        {-62167219200, {0, 1, 1, 0, 0, 0}},  // 1 BC, a leap year
        {-62162035201, {0, 2, 29, 23, 59, 59}},
        {4102444800, {2100, 1, 1, 0, 0, 0}},
    };
    // The seconds are printed on failure, which tells the rows apart in the output.
    for (const Case& c : cases) EXPECT_EQ(utc_date_time(c.seconds), c.want) << c.seconds;
}

TEST(UtcDate, EveryDayFollowsTheDayBeforeAcrossFourCenturies) {
    // The first date is taken from the function under test; the table of known instants checks
    // that same value on its own.
    UtcDateTime prev = utc_date_time(-2208988800);  // 1900-01-01
    const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Steps one day at a time up to the start of 2300. The span includes 2000, a leap year, and
    // 1900, 2100 and 2200, which are not.
    for (int64_t s = -2208988800 + 86400; s < 10413792000; s += 86400) {
        const UtcDateTime d = utc_date_time(s);
        const bool leap = (prev.year % 4 == 0 && prev.year % 100 != 0) || prev.year % 400 == 0;
        // The length of the month is worked out here from the Gregorian rule, separately from the
        // function under test. For February 2000 it is 28 + 1 = 29, for February 1900 just 28.
        const int length = month_days[prev.month - 1] + (prev.month == 2 && leap ? 1 : 0);
        // Three outcomes are possible: the next day of the month, the first of the next month, or
        // the first of January a year later.
        if (prev.day < length) {
            ASSERT_EQ(d.day, prev.day + 1) << s;
            ASSERT_EQ(d.month, prev.month);
        } else if (prev.month < 12) {
            ASSERT_EQ(d.day, 1) << s;
            ASSERT_EQ(d.month, prev.month + 1);
        } else {
            ASSERT_EQ(d.day, 1) << s;
            ASSERT_EQ(d.month, 1);
            ASSERT_EQ(d.year, prev.year + 1);
        }
        // Each date is checked against its predecessor, so one wrong conversion stops the test at
        // the second where it occurs.
        prev = d;
    }
}

TEST(UtcDate, TheWholeRangeGivesValidDates) {
    // Both ends of int64_t, where adding an offset or negating could overflow, and two values
    // halfway to them.
    for (int64_t s : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                      int64_t(-4611686018427387904), int64_t(4611686018427387904)}) {
        const UtcDateTime d = utc_date_time(s);
        EXPECT_GE(d.month, 1);
        EXPECT_LE(d.month, 12);
        EXPECT_GE(d.day, 1);
        EXPECT_LE(d.day, 31);
        EXPECT_GE(d.hour, 0);
        EXPECT_LE(d.second, 59);
    }
    // 2^63 seconds are about 292 billion years, so the year itself needs more than 32 bits.
    EXPECT_LT(utc_date_time(std::numeric_limits<int64_t>::min()).year, -200000000000);
    EXPECT_GT(utc_date_time(std::numeric_limits<int64_t>::max()).year, 200000000000);
}

TEST(UtcDate, FractionalSecondsAreDroppedTowardThePast) {
    EXPECT_EQ(engine::whole_unix_seconds(946728000.9), 946728000);
    // Rounds down rather than toward zero; a plain cast would turn -0.5 into 0, a second too late.
    EXPECT_EQ(engine::whole_unix_seconds(-0.5), -1);
    EXPECT_EQ(engine::whole_unix_seconds(std::nan("")), 0);
    // Values too large to convert stop at 2^62, half the range of int64_t, and infinity does the
    // same on the negative side. NaN has no order and gives 0.
    EXPECT_EQ(engine::whole_unix_seconds(1e300), int64_t(4611686018427387904));
    EXPECT_EQ(engine::whole_unix_seconds(-std::numeric_limits<double>::infinity()),
              -int64_t(4611686018427387904));
}

}  // namespace
