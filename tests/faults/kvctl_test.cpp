// kvctl against a service that fails the way services fail: killed part-way through a reply or a stream,
// silent, slow, answering garbage or far too much, crowded, or refusing this user. Every case ends in time,
// with the worded failure and the exit status a user can act on.
#include "faults/crowd.h"
#include "ipc/json.h"
#include "kvctl/e2e.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace korvane::kvctltest {
namespace {

using namespace std::chrono_literals;

struct Case {
    std::string name;
    std::vector<std::string> flags;  // the simulator's, after --signed-in
    std::string fault, body;         // applied before kvctl runs (none when empty)
    std::vector<std::string> args;   // kvctl's
    int status;
    std::string err;                 // standard error, exactly
    bool serviceStays;               // the service still answers afterwards
    // Run while kvctl waits, once its standard output shows `when` (for faults in the middle of a stream).
    std::string when{};
    std::function<void(SimProcess&)> during{};
    bool whenOnErr = false;  // `when` shows on standard error (progress) rather than output
    bool errPrefix = false;  // `err` is how standard error begins (the rest is the transport's own words)
};

std::string failure(std::string_view line) { return "\n  x " + std::string(line) + "\n\n"; }

class KvctlFaults : public ::testing::TestWithParam<Case> {};

TEST_P(KvctlFaults, FailureIsWordedAndNothingHangs) {
    const Case& c = GetParam();
    std::vector<std::string> flags{"--signed-in"};
    flags.insert(flags.end(), c.flags.begin(), c.flags.end());
    auto sim = StartSim(flags);
    ASSERT_TRUE(sim);
    if (!c.fault.empty()) {
        ASSERT_TRUE(sim->Fault(c.fault, c.body));
    }

    Process kvctl(c.args, At(*sim));
    if (c.during) {
        ASSERT_TRUE(c.whenOnErr ? kvctl.WaitForErr(c.when) : kvctl.WaitFor(c.when)) << kvctl.Wait().err;
        c.during(*sim);
    }
    auto out = kvctl.Wait(20s);
    EXPECT_EQ(out.status, c.status) << out.err;
    if (c.errPrefix) {
        EXPECT_TRUE(out.err.starts_with(c.err)) << out.err;
    } else {
        EXPECT_EQ(out.err, c.err);
    }

    auto after = Kvctl({"status"}, At(*sim));
    if (c.serviceStays) {
        EXPECT_EQ(after.status, 0) << after.err;
    } else {
        EXPECT_EQ(after.status, 2) << after.err;
        EXPECT_TRUE(after.err.starts_with("\n  x Korvane isn't running.\n")) << after.err;
    }
}

const std::string kStatusReply = R"({"success":true,"data":{"state":"disconnected","authenticated":false}})";
void kill(SimProcess& sim) { sim.Kill(); }

INSTANTIATE_TEST_SUITE_P(
    Matrix, KvctlFaults,
    ::testing::Values(
        Case{"KilledMidReply", {}, "fail",
             R"({"route":"GET /v1/status","status":200,"body":)" + ipc::DumpJSON(kStatusReply) + R"(,"cut":20,"crash":true})",
             {"status"}, 1, failure("Decode response (HTTP 200): connection closed in the middle of the reply"), false},
        Case{"DroppedMidReply", {}, "fail",
             R"({"route":"GET /v1/status","status":200,"body":)" + ipc::DumpJSON(kStatusReply) + R"(,"cut":20})",
             {"status"}, 1, failure("Decode response (HTTP 200): connection closed in the middle of the reply"), true},
        // Closed or reset, as the system has it.
        Case{"KilledWhileConnecting", {"--connect-delay", "20s"}, "", "", {"connect", "DE"}, 1,
             "  Connecting to Germany\n\n  x Post \"http://korvaned/v1/vpn/connect\": ", false, "Connecting", kill, true,
             true},
        Case{"KilledMidStream", {}, "", "", {"watch"}, 1, failure("Connection closed in the middle of the reply"), false,
             "hello", kill},
        Case{"ReplySlowerThanTheTimeout", {}, "delay", R"({"ms":5000,"route":"/v1/status"})",
             {"status", "--timeout", "500ms"}, 1, failure("Get \"http://korvaned/v1/status\": context deadline exceeded"),
             true},
        Case{"MalformedReply", {}, "fail", R"({"route":"GET /v1/status","status":502,"body":"<html>bad gateway</html>"})",
             {"status"}, 1,
             failure("Decode response (HTTP 502): parse error at line 1, column 1: syntax error while parsing value - "
                     "invalid literal; last read: '<'"),
             true},
        Case{"OverLongReply", {}, "fail", R"({"route":"GET /v1/status","status":200,"body":"x","size":5000000})",
             {"status"}, 1, failure("Reply too large (over 4 MiB)"), true}),
    [](const auto& info) { return info.param.name; });

// A stream that goes silent: after the idle limit (60 seconds; kvctl has no shorter one) `watch` ends with the
// stalled error instead of waiting for ever.
TEST(KvctlFaults, StalledStreamEndsAfterTheIdleLimit) {
    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);
    Process watch({"watch"}, At(*sim));
    ASSERT_TRUE(watch.WaitFor("hello"));
    ASSERT_TRUE(sim->Fault("stall"));
    auto out = watch.Wait(90s);
    EXPECT_EQ(out.status, 1) << out.err;
    EXPECT_EQ(out.err, failure("Event stream stalled: nothing heard from the daemon for 1m0s"));
}

// Two hundred requests in flight at once: kvctl is still answered at once, and every one of the two hundred
// gets its reply.
TEST(KvctlFaults, TwoHundredConcurrentConnections) {
    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);
    faulttest::Crowd crowd(*sim, 200);
    ASSERT_TRUE(crowd.AllOpen()) << crowd.Finish().second;
    auto out = Kvctl({"status"}, At(*sim));
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find("Disconnected"), std::string::npos) << out.out;
    auto [failed, first] = crowd.Finish();
    EXPECT_EQ(failed, 0) << first;
}

// A socket that refuses this user, named with --endpoint (discovery's own refusal is in session_test): the
// service is there, so the user is told about permission, not to start it.
TEST(KvctlFaults, AccessRefusedOnAGivenEndpoint) {
    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);
    Options o;
    if (::geteuid() == 0) {
        o.uid = 65534;  // root passes every permission check
    } else {
        ASSERT_TRUE(sim->Fault("refuse"));
    }
    auto out = Kvctl({"status", "--endpoint", sim->Endpoint()}, o);
    EXPECT_EQ(out.status, 1) << out.err;
    EXPECT_EQ(out.err, "\n  x Korvane is running, but you don't have permission to control it.\n"
                       "  Run this as root (for example with sudo).\n\n");
}

}  // namespace
}  // namespace korvane::kvctltest
