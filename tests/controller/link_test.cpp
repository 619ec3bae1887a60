// The connection loop against stand-in supervisors: back-off, Retry, a declined prompt, shutdown, observers.
#include "harness.h"

#include "ipc/endpoint.h"
#include "ipc/errors.h"

#include <atomic>

namespace korvane::controllertest {
namespace {

using gui::app::LinkPhase;
using Found = base::Result<discover::Found>;

// The detail the scripted Ensure reports in its "blocked" progress step; the test expects it to
// become LinkDetail and to stay there while later attempts only probe.
const std::string kNeedsInstall =
    "Korvane needs administrator approval once, to install its background service. Without it the app can't build a "
    "tunnel.";

// Counts Ensure and Probe calls separately, so a test can tell a full attempt from a quiet check.
// The connection loop calls them on its own thread while the test reads them, hence the atomics.
// Ensure runs the replaceable `ensure` script, and both methods fail by default with
// ErrUnreachable, which the controller words as the service not running.
struct StandInSupervisor : gui::supervisor::Reacher {
    std::atomic<int> ensures{0}, probes{0};
    std::function<Found(const base::Context&, const gui::supervisor::Progress&)> ensure =
        [](const base::Context&, const gui::supervisor::Progress&) -> Found {
        return base::Wrap(ipc::ErrUnreachable, "{} (tried unix:/x)", ipc::ErrUnreachable);
    };
    // The count goes up before the script runs, so an attempt whose script blocks or fails is
    // still counted.
    Found Ensure(const base::Context& ctx, const gui::supervisor::Progress& progress) override {
        ++ensures;
        return ensure(ctx, progress);
    }
    Found Probe(const base::Context&) override {
        ++probes;
        return base::Wrap(ipc::ErrUnreachable, "{} (tried unix:/x)", ipc::ErrUnreachable);
    }
};

// Confirms that the clock holds a signalled wait of exactly `d`, so the test moves time only after
// the loop has started that wait.
bool signalledWait(Harness& h, std::chrono::nanoseconds d) {
    return h.clock->AwaitWait([d](const auto& w) { return w.signalled && w.length == d; });
}

// The delay doubles from 1 s until doubling would pass the cap: 8 s times 2 is 16 s, so the fifth
// and later waits are 15 s.
TEST(ControllerLink, BacksOffUpToFifteenSecondsAndRetryStartsOver) {
    auto sup = std::make_shared<StandInSupervisor>();
    Harness h("", {}, sup);
    h.Start();
    ASSERT_TRUE(h.Until([](const auto& s) { return s.Ready && s.Link == LinkPhase::LinkDown; }));
    EXPECT_EQ(h.State().LinkDetail, "Korvane's background service isn't running.");
    EXPECT_EQ(h.State().Route(), gui::app::Route::RouteUnreachable);

    size_t n = 0;
    // Each round checks that the n-th signalled wait has length `d`, then moves the clock by
    // exactly `d` to end it, which starts the next attempt.
    for (auto d : {1s, 2s, 4s, 8s, 15s, 15s}) {
        ASSERT_EQ(h.clock->AwaitSignalledWait(++n), d);
        ASSERT_TRUE(signalledWait(h, d));
        h.clock->Advance(d);
    }
    // The seventh wait is left running, so only Retry can end it.
    ASSERT_EQ(h.clock->AwaitSignalledWait(++n), 15s);
    ASSERT_TRUE(signalledWait(h, 15s));
    const int before = sup->ensures;
    // Retry cuts the sleep short without the clock moving. The next attempt calls Ensure again and
    // the back-off restarts, so the eighth wait is 1 s.
    h.c->Retry();
    ASSERT_EQ(h.clock->AwaitSignalledWait(++n), 1s);  // a new attempt at once, the delay back to 1 s
    EXPECT_EQ(sup->ensures, before + 1);
    EXPECT_EQ(h.clock->SignalledWaits(),
              (std::vector<std::chrono::nanoseconds>{1s, 2s, 4s, 8s, 15s, 15s, 15s, 1s}));
}

// After ErrApprovalDeclined the loop calls only Probe, so no new approval prompt appears until the
// user asks for one with Retry.
TEST(ControllerLink, AfterADeclinedPromptOnlyProbesUntilRetry) {
    auto sup = std::make_shared<StandInSupervisor>();
    sup->ensure = [](const base::Context&, const gui::supervisor::Progress& progress) -> Found {
        progress("starting", "Starting the Korvane background service. Approve the prompt to continue.", {});
        progress("blocked", kNeedsInstall, {});
        return gui::supervisor::ErrApprovalDeclined;
    };
    Harness h("", {}, sup);
    h.Start();
    ASSERT_TRUE(h.Until([](const auto& s) { return s.Ready && s.Link == LinkPhase::LinkDown; }));
    EXPECT_EQ(h.State().LinkDetail, kNeedsInstall);

    size_t n = 0;
    for (auto d : {1s, 2s}) {
        ASSERT_EQ(h.clock->AwaitSignalledWait(++n), d);
        ASSERT_TRUE(signalledWait(h, d));
        h.clock->Advance(d);
    }
    // Two elapsed waits mean two probes, while Ensure has still run only once; the third delay is
    // 4 s.
    ASSERT_EQ(h.clock->AwaitSignalledWait(++n), 4s);
    EXPECT_EQ(sup->ensures, 1);
    EXPECT_EQ(sup->probes, 2);
    EXPECT_EQ(h.State().LinkDetail, kNeedsInstall);  // the reason stays while the loop quietly probes

    ASSERT_TRUE(signalledWait(h, 4s));
    // Retry brings back full attempts, with Ensure now at 2 and the delay back at 1 s.
    h.c->Retry();
    ASSERT_EQ(h.clock->AwaitSignalledWait(++n), 1s);
    EXPECT_EQ(sup->ensures, 2);
}

TEST(ControllerLink, CloseEndsAWaitingSupervisor) {
    auto sup = std::make_shared<StandInSupervisor>();
    std::atomic<bool> entered{false};
    // The script reports progress and then blocks on the context it was given, so only
    // cancellation through Close can end the attempt.
    sup->ensure = [&](const base::Context& ctx, const gui::supervisor::Progress& progress) -> Found {
        progress("waiting", "Connecting to the Korvane background service…", {});
        entered = true;
        ctx.Wait();
        return ctx.Err();
    };
    Harness h("", {}, sup);
    h.Start();
    ASSERT_TRUE(h.Until([](const auto& s) { return s.LinkDetail == "Connecting to the Korvane background service…"; }));
    EXPECT_EQ(h.State().Link, LinkPhase::LinkStarting);
    EXPECT_FALSE(h.State().Ready);
    // This is real time, so Close must cancel the blocked Ensure rather than wait for a timeout.
    auto start = std::chrono::steady_clock::now();
    h.c->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(entered);
}

TEST(ControllerLink, Observers) {
    auto sup = std::make_shared<StandInSupervisor>();
    Harness h("", {}, sup);
    // Even a null observer returns a remover, and calling that remover must do no harm.
    auto none = h.c->AddWindow(nullptr);
    none();

    std::atomic<int> calls{0}, selfCalls{0};
    auto remove = h.c->AddWindow([&] { ++calls; });
    // An observer may read the snapshot and remove itself from inside its call.
    std::function<void()> removeSelf;
    // `m` is held while the remover is assigned, so an observer call that comes early waits until
    // removeSelf is set.
    std::mutex m;
    {
        std::lock_guard lock(m);
        // The observer reads the snapshot from inside the notification, then copies its own
        // remover under `m` and calls the copy.
        removeSelf = h.c->AddWindow([&] {
            (void)h.c->State();
            ++selfCalls;
            std::function<void()> r;
            {
                std::lock_guard lock(m);
                r = removeSelf;
            }
            r();
        });
    }
    // Before Start nothing else notifies, so each ClearError is one notification. `calls` reaches
    // 2, while the self-removing observer ran only the first time.
    h.c->ClearError();
    h.c->ClearError();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(selfCalls, 1);
    // A second removal is tolerated, and a removed observer is not called again.
    remove();
    remove();
    h.c->ClearError();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace korvane::controllertest
