/*
 * Checks Time's zero value, the RFC 3339 round trip, equality that ignores the offset, rejection
 * of malformed text, and nanosecond carrying in arithmetic.
 */
#include "base/time.h"

#include <gtest/gtest.h>

namespace korvane::base {
namespace {

TEST(Time, ZeroIsUnset) {
    EXPECT_TRUE(Time().IsZero());
    EXPECT_EQ(FormatRFC3339Nano(Time()), "0001-01-01T00:00:00Z");
    // The text printed for the zero Time must parse back to a Time for which IsZero holds.
    auto t = ParseRFC3339("0001-01-01T00:00:00Z");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsZero());
}

TEST(Time, RoundTripsOffsetsAndFractions) {
    // Each text is already in the formatter's own form (no trailing zeros in the fraction, "Z"
    // only for a zero offset), so parsing and then formatting must give it back byte for byte.
    const char* cases[] = {
        "2026-12-17T10:39:30Z",
        "2026-12-17T10:39:30.25Z",
        "2026-12-17T10:39:30.123456789+01:00",
        "1999-02-28T23:59:59-05:30",
        "2024-02-29T00:00:00Z",
    };
    for (auto c : cases) {
        auto t = ParseRFC3339(c);
        ASSERT_TRUE(t) << c;
        EXPECT_EQ(FormatRFC3339Nano(*t), c);
    }
}

TEST(Time, OffsetDoesNotChangeTheInstant) {
    auto a = ParseRFC3339("2026-12-17T11:00:00+01:00");
    auto b = ParseRFC3339("2026-12-17T10:00:00Z");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Equality ignores the offset; both texts name the same Unix second.
    EXPECT_EQ(a->Unix(), 1797501600);
    EXPECT_EQ(FormatRFC3339(a->In(0)), "2026-12-17T10:00:00Z");
}

TEST(Time, RejectsMalformed) {
    const char* bad[] = {"", "2026-12-17", "2026-12-17T10:00:00", "2026-13-01T00:00:00Z",
                         "2026-02-30T00:00:00Z", "2026-12-17T10:00:00.Z", "2026-12-17T10:00:00+0100",
                         "2026-12-17T10:00:00Zjunk", "2026-12-17T25:00:00Z"};
    for (auto b : bad) EXPECT_FALSE(ParseRFC3339(b)) << b;
}

TEST(Time, Arithmetic) {
    auto t = Time::FromUnix(100, 500'000'000);
    auto u = t.Add(std::chrono::milliseconds(700));
    EXPECT_EQ(u.Unix(), 101);
    EXPECT_EQ(u.Nanos(), 200'000'000);
    EXPECT_EQ(u.Sub(t), std::chrono::milliseconds(700));
}

}  // namespace
}  // namespace korvane::base
