// The simulator's own command line, without starting it.
#include "cli.h"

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

}  // namespace
}  // namespace korvane::sim
