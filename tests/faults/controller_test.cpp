// The desktop controller (through korvane-trace) against a service that fails: killed part-way through a
// reply or its stream, silent, slow, answering garbage or far too much, crowded, or refusing this user.
// Every failure shows as the application's own sentence, nothing stays busy, and the link comes back when
// the service does.
#include "faults/crowd.h"
#include "faults/trace.h"
#include "ipc/json.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace korvane::faulttest {
namespace {

using namespace std::chrono_literals;
using testsupport::SimProcess;

std::unique_ptr<SimProcess> startSim() {
    // Keep-alive comments well inside the traces' idle limit, so only the stall fault stalls a stream.
    auto sim = SimProcess::Start({"--signed-in", "--keepalive", "200ms"});
    if (!sim) ADD_FAILURE() << sim.error().Text();
    return sim ? std::move(*sim) : nullptr;
}

std::vector<std::string> traceArgs(const SimProcess& sim, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--endpoint", sim.Endpoint(), "--prefs", sim.Root() + "/gui.json", "--timeout", "1.5",
                                  "--idle-limit", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

constexpr std::string_view kLive = "route=home link=live";
const std::string kNotRunning = R"(detail="Korvane's background service isn't running.")";

std::string failRule(std::string_view route, std::string_view extra) {
    return R"({"route":")" + std::string(route) + "\"," + std::string(extra) + "}";
}

struct Case {
    std::string name;
    std::string fault, body;        // applied once the link is live
    std::string action;             // then sent to the controller
    std::vector<std::string> shows;  // a line holding all of these must follow
    bool serviceStays;              // otherwise the link ends down with the service not running
    bool retry = true;              // once the fault is lifted, the action is sent again (else the service
                                    // finishes the first one by itself)
};

class ControllerFaults : public ::testing::TestWithParam<Case> {};

TEST_P(ControllerFaults, FailureIsWordedAndNothingHangs) {
    const Case& c = GetParam();
    auto sim = startSim();
    ASSERT_TRUE(sim);
    Trace trace(traceArgs(*sim));
    ASSERT_NE(trace.WaitLine({std::string(kLive), "locations=41"}), "") << trace.Output();
    ASSERT_TRUE(sim->Fault(c.fault, c.body));
    trace.Send(c.action);
    EXPECT_NE(trace.WaitLine(c.shows), "") << trace.Output();
    if (c.serviceStays) {
        // The failure leaves the controller usable: the same action now succeeds (or the held one, let go,
        // completes on the service and shows).
        ASSERT_TRUE(sim->Fault("clear"));
        trace.Send("clear-error");
        if (c.retry) trace.Send(c.action);
        EXPECT_NE(trace.WaitLine({std::string(kLive), "state=connected", "busy=false", "error=\"\""}), "")
            << trace.Output();
    } else {
        EXPECT_NE(trace.WaitLine({"route=unreachable link=down", kNotRunning, "busy=false"}), "") << trace.Output();
    }
    EXPECT_EQ(trace.Quit(), 0) << trace.Output();
}

const std::string kStatusReply = R"({"success":true,"data":{"state":"connected","authenticated":true}})";

INSTANTIATE_TEST_SUITE_P(
    Matrix, ControllerFaults,
    ::testing::Values(
        Case{"KilledMidReply", "fail",
             failRule("POST /v1/vpn/connect", R"("status":200,"body":)" + ipc::DumpJSON(kStatusReply) +
                                                  R"(,"cut":20,"crash":true)"),
             "connect", {"link=down"}, false},
        Case{"DroppedMidReply", "fail",
             failRule("POST /v1/vpn/connect", R"("status":200,"body":)" + ipc::DumpJSON(kStatusReply) + R"(,"cut":20)"),
             "connect",
             {std::string(kLive), "busy=false",
              R"(error="Decode response (HTTP 200): connection closed in the middle of the reply")"},
             true},
        Case{"ReplySlowerThanTheTimeout", "delay", R"({"ms":10000,"route":"/v1/vpn/connect"})", "connect",
             {"busy=false", R"x(error="Post \"http://korvaned/v1/vpn/connect\": context deadline exceeded (client time-out)")x"}, true,
             false},
        Case{"MalformedReply", "fail", failRule("POST /v1/vpn/connect", R"("status":502,"body":"<html>bad gateway</html>")"),
             "connect",
             {"busy=false", R"(error="Decode response (HTTP 502): parse error at line 1, column 1: syntax error while )"
                            R"(parsing value - invalid literal; last read: '<'")"},
             true},
        Case{"OverLongReply", "fail", failRule("POST /v1/vpn/connect", R"("status":200,"body":"x","size":5000000)"),
             "connect", {"busy=false", "error=\"Reply too large (over 4 MiB)\""}, true}),
    [](const auto& info) { return info.param.name; });

// The service killed while the stream is open: the stream's own error first, then, while nothing answers,
// that the service is not running; once it is back, the link is live again without any action.
TEST(ControllerFaults, KilledMidStreamAndBack) {
    auto sim = startSim();
    ASSERT_TRUE(sim);
    const std::string root = sim->Root();
    Trace trace(traceArgs(*sim));
    ASSERT_NE(trace.WaitLine({std::string(kLive)}), "") << trace.Output();
    testsupport::SimConfig again;
    again.root = root;
    again.flags = {"--keepalive", "200ms"};
    sim->Kill();
    EXPECT_NE(trace.WaitLine({"route=unreachable link=down", R"(detail="Connection closed in the middle of the reply")"}), "")
        << trace.Output();
    EXPECT_NE(trace.WaitLine({"route=unreachable link=down", kNotRunning}), "") << trace.Output();
    auto back = SimProcess::Start(again);
    ASSERT_TRUE(back) << back.error().Text();
    trace.Send("retry");
    EXPECT_NE(trace.WaitLine({std::string(kLive)}, 30s), "") << trace.Output();
    EXPECT_EQ(trace.Quit(), 0) << trace.Output();
}

// A stream that goes silent ends as stalled after the idle limit, and a new one is opened once the service
// speaks again.
TEST(ControllerFaults, StalledStream) {
    auto sim = startSim();
    ASSERT_TRUE(sim);
    Trace trace(traceArgs(*sim));
    ASSERT_NE(trace.WaitLine({std::string(kLive)}), "") << trace.Output();
    ASSERT_TRUE(sim->Fault("stall"));
    EXPECT_NE(trace.WaitLine({"link=down", R"(detail="Event stream stalled: nothing heard from the daemon for 3s")"}), "")
        << trace.Output();
    ASSERT_TRUE(sim->Fault("clear"));
    EXPECT_NE(trace.WaitLine({std::string(kLive), "detail=\"\""}, 30s), "") << trace.Output();
    EXPECT_EQ(trace.Quit(), 0) << trace.Output();
}

// Two hundred requests in flight at once: the controller still connects.
TEST(ControllerFaults, TwoHundredConcurrentConnections) {
    auto sim = startSim();
    ASSERT_TRUE(sim);
    Trace trace(traceArgs(*sim));
    ASSERT_NE(trace.WaitLine({std::string(kLive), "locations=41"}), "") << trace.Output();
    Crowd crowd(*sim, 200);
    ASSERT_TRUE(crowd.AllOpen()) << crowd.Finish().second;
    trace.Send("connect");
    EXPECT_NE(trace.WaitLine({std::string(kLive), "state=connected", "busy=false", "error=\"\""}), "") << trace.Output();
    auto [failed, first] = crowd.Finish();
    EXPECT_EQ(failed, 0) << first;
    EXPECT_EQ(trace.Quit(), 0) << trace.Output();
}

// A service that refuses this user: the sentence about permission, never that it is not running.
TEST(ControllerFaults, AccessRefused) {
    auto sim = startSim();
    ASSERT_TRUE(sim);
    int uid = -1;
    if (::geteuid() == 0) {
        uid = 65534;  // root passes every permission check
    } else {
        ASSERT_TRUE(sim->Fault("refuse"));
    }
    Trace trace({"--endpoint", sim->Endpoint(), "--prefs", "/nonexistent/gui.json"}, uid);
    EXPECT_NE(trace.WaitLine({"route=unreachable link=down",
                              R"(detail="Korvane's background service is running, but this account isn't allowed to )"
                              R"(control it.\nSign out and back in, or reinstall Korvane to repair its permissions.")"}),
              "")
        << trace.Output();
    EXPECT_EQ(trace.Quit(), 0) << trace.Output();
}

}  // namespace
}  // namespace korvane::faulttest
