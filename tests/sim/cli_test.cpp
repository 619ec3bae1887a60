// The simulator's own command line, without starting it.
#include "cli.h"
#include "options.h"

#include <gtest/gtest.h>

namespace korvane::sim {
namespace {

// Whether a --tcp address stays on this computer: anything else needs --tcp-public.
TEST(SimCommandLine, LoopbackAddresses) {
    struct Case {
        const char* hostPort;
        bool loopback;
    } cases[] = {
        {"127.0.0.1:0", true},    {"127.1.2.3:9000", true},  {"localhost:80", true},
        {":8080", true},          {"[::1]:8080", true},      {"0.0.0.0:0", false},
        {"10.0.0.1:80", false},   {"[::]:80", false},        {"128.0.0.1:80", false},
        {"127.0.0:80", false},    {"127.0.0.1.5:80", false}, {"127.0.0.256:80", false},
        {"0127.0.0.1:80", false}, {"127.00.0.1:80", false},  {"127..0.1:80", false},
        {"127.0.0.1x:80", false}, {"example.com:80", false}, {"127.0.0.-1:80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Loopback(c.hostPort), c.loopback) << c.hostPort;
}

// Durations are the Go ones kvctl reads too, kept to the millisecond; a negative one is refused.
TEST(SimCommandLine, Durations) {
    using namespace std::chrono_literals;
    struct Case {
        const char* text;
        Duration want;
    } cases[] = {
        {"1.5s", 1500ms}, {"1h30m", 90min}, {" 300ms ", 300ms}, {"1.6ms", 2ms}, {"400us", 0ms}, {"0", 0ms},
    };
    for (const auto& c : cases) {
        auto d = ParseDuration(c.text);
        ASSERT_TRUE(d) << c.text << ": " << d.error().Text();
        EXPECT_EQ(*d, c.want) << c.text;
    }
    EXPECT_EQ(ParseDuration("-1s").error().Text(), "time: negative duration \"-1s\"");
    EXPECT_EQ(ParseDuration("1d").error().Text(), "time: unknown unit \"d\" in duration \"1d\"");
    EXPECT_GT(ParseServe({"serve", "--connect-delay", "soon"}).exitCode, 0) << "an invalid duration flag ends the start";
}

}  // namespace
}  // namespace korvane::sim
