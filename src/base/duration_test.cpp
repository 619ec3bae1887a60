/*
 * Table test of ParseDuration that checks the values of accepted forms and the exact error text of
 * rejected ones.
 */
#include "base/duration.h"

#include <gtest/gtest.h>

namespace korvane::base {
namespace {

using namespace std::chrono_literals;

// An empty string, a unit with no digits and a whole part beyond int64 all get the generic invalid
// message; a bare number and an unknown unit each get their own message.
TEST(Duration, GoForms) {
    struct Case {
        const char* text;
        std::chrono::nanoseconds want;
        const char* err;
    } cases[] = {
        {"30s", 30s, nullptr},
        {"1m30s", 90s, nullptr},
        {"1.5h", 90min, nullptr},
        {"250ms", 250ms, nullptr},
        {"0", 0s, nullptr},
        {"-2s", -2s, nullptr},
        {"1\u00B5s", 1us, nullptr},
        {"", 0s, "time: invalid duration \"\""},
        {"10", 0s, "time: missing unit in duration \"10\""},
        {"1d", 0s, "time: unknown unit \"d\" in duration \"1d\""},
        {"s", 0s, "time: invalid duration \"s\""},
        {"99999999999999999999s", 0s, "time: invalid duration \"99999999999999999999s\""},
    };
    for (const auto& c : cases) {
        auto d = ParseDuration(c.text);
        if (c.err) {
            ASSERT_FALSE(d) << c.text;
            EXPECT_EQ(d.error().Text(), c.err);
        } else {
            // The streamed text is evaluated only when the assertion fails, so d.error() is never
            // read on a successful result.
            ASSERT_TRUE(d) << c.text << ": " << d.error().Text();
            EXPECT_EQ(*d, c.want) << c.text;
        }
    }
}

}  // namespace
}  // namespace korvane::base
