// The simulator's event stream through the real client: every event type, and the ways a stream can go
// wrong that clients must survive.
#include "base/context.h"
#include "helpers.h"
#include "ipc/client.h"
#include "ipc/errors.h"
#include "stream_log.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using simtest::SeenEvent;
using simtest::StreamLog;
using simtest::codeOf;
using simtest::start;
using testsupport::SimProcess;

TEST(SimEvents, EveryEventTypeDuringASession) {
    auto sim = start({"--auto-approve", "50ms"});
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();
    StreamLog log(c);
    ASSERT_TRUE(log.WaitType("hello"));

    ASSERT_TRUE(c.Login(ctx));
    ASSERT_TRUE(log.WaitType("auth"));
    ASSERT_TRUE(c.Connect(ctx, {"FR", false}));
    ASSERT_TRUE(log.WaitType("stats"));
    ASSERT_TRUE(c.CheckUpdate(ctx));
    ASSERT_TRUE(sim->Fault("event", R"({"type":"error","data":{"code":"rate_limited","message":"slow down"}})"));
    ASSERT_TRUE(log.WaitType("error"));
    ASSERT_TRUE(log.WaitType("update"));

    auto events = log.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().type, "hello") << "a stream opens with hello";
    std::set<std::string> types;
    for (const auto& e : events) types.insert(e.type);
    for (const char* t : {"hello", "status", "auth", "stats", "login", "update", "error", "log"}) {
        EXPECT_TRUE(types.contains(t)) << t;
    }
    // Each payload decodes into the record its type names.
    for (const auto& e : events) {
        bool ok = true;
        if (e.type == "hello" || e.type == "status" || e.type == "auth") ok = bool(ipc::Decode<ipc::Status>(e.data));
        if (e.type == "stats") ok = bool(ipc::Decode<ipc::Stats>(e.data));
        if (e.type == "login") ok = bool(ipc::Decode<ipc::LoginState>(e.data));
        if (e.type == "update") ok = bool(ipc::Decode<ipc::UpdateState>(e.data));
        if (e.type == "error") ok = bool(ipc::Decode<ipc::Error>(e.data));
        if (e.type == "log") ok = bool(ipc::Decode<ipc::LogLine>(e.data));
        EXPECT_TRUE(ok) << e.type << ": " << e.data;
    }
    // Counters only grow while the tunnel is up.
    int64_t last = -1;
    for (const auto& e : events) {
        if (e.type != "stats") continue;
        auto s = ipc::Decode<ipc::Stats>(e.data);
        EXPECT_GE(s->RxBytes, last);
        last = s->RxBytes;
        EXPECT_GT(s->RxPerSec, 0);
    }
}

TEST(SimEvents, MalformedLinesAreSkippedAndTheStreamGoesOn) {
    auto sim = start();
    ASSERT_TRUE(sim);
    StreamLog log(sim->Client());
    ASSERT_TRUE(log.WaitType("hello"));
    ASSERT_TRUE(sim->Fault("malformed"));
    ASSERT_TRUE(log.WaitFor([](const SeenEvent& e) { return e.data.find("after malformed lines") != std::string::npos; }));
    std::vector<std::string> types;
    for (const auto& e : log.Events()) types.push_back(e.type);
    // What a reader delivers of that batch: the wrongly typed status (callers drop it), the unknown type, and
    // the stats event without data; never the lines without "data: " or that are not JSON.
    EXPECT_EQ(types, (std::vector<std::string>{"hello", "status", "mystery", "stats", "log"}));
    EXPECT_EQ(log.Events()[3].data, "");
}

TEST(SimEvents, AnOverlongLineEndsTheStreamWithAnError) {
    auto sim = start();
    ASSERT_TRUE(sim);
    StreamLog log(sim->Client());
    ASSERT_TRUE(log.WaitType("hello"));
    ASSERT_TRUE(sim->Fault("long-line"));
    base::Error err;
    ASSERT_TRUE(log.WaitEnd(&err));
    EXPECT_TRUE(err);
    EXPECT_NE(err.Text().find("too long"), std::string::npos) << err.Text();
}

TEST(SimEvents, StallEndAndKeepAlive) {
    auto sim = start({"--keepalive", "40ms"});
    ASSERT_TRUE(sim);
    ipc::ClientOptions quick{std::chrono::milliseconds(400)};

    {  // Keep-alive comments hold an idle stream open past the idle limit; "end" closes it cleanly.
        StreamLog log(sim->Client(10s, quick));
        ASSERT_TRUE(log.WaitType("hello"));
        base::Error err;
        EXPECT_FALSE(log.WaitEnd(&err, 1000ms)) << "ended early: " << err.Text();
        ASSERT_TRUE(sim->Fault("end"));
        ASSERT_TRUE(log.WaitEnd(&err));
        EXPECT_FALSE(err) << err.Text();
    }
    {  // A stalled service is silent, keep-alive included: the reader gives up.
        StreamLog log(sim->Client(10s, quick));
        ASSERT_TRUE(log.WaitType("hello"));
        ASSERT_TRUE(sim->Fault("stall"));
        base::Error err;
        ASSERT_TRUE(log.WaitEnd(&err));
        EXPECT_TRUE(base::Is(err, ipc::ErrStreamStalled)) << err.Text();
        ASSERT_TRUE(sim->Fault("stall", R"({"on":false})"));
    }
    {  // An abrupt end is a broken connection, not a clean one.
        StreamLog log(sim->Client(10s, quick));
        ASSERT_TRUE(log.WaitType("hello"));
        ASSERT_TRUE(sim->Fault("end", R"({"reset":true})"));
        base::Error err;
        ASSERT_TRUE(log.WaitEnd(&err));
        EXPECT_TRUE(err);
    }
}

}  // namespace
}  // namespace korvane
