/*
 * Exercises Clock::Wait on both clocks. On ManualClock it covers a signal fired beforehand, expiry
 * through Advance, a signal during the wait and cancellation, then checks the recorded
 * signal-capable lengths and the final time. On the system clock it covers a short timeout and a
 * signal from another thread.
 */
#include "gui/app/clock.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace korvane;
using namespace korvane::gui::app;
using namespace std::chrono_literals;

TEST(Clock, ManualWaitsEndByTimeSignalOrCancel) {
    ManualClock clock(base::Time::FromUnix(100));
    Signal retry;

    // A signal fired before the wait ends it at once; a second one is dropped.
    retry.Fire();
    retry.Fire();
    EXPECT_EQ(clock.Wait(base::Background(), 1h, &retry), WaitEnd::Signalled);
    EXPECT_FALSE(retry.Take());

    auto timed = std::async(std::launch::async, [&] { return clock.Wait(base::Background(), 2s, &retry); });
    // AwaitWait makes sure the wait is registered before Advance, so the advance cannot be missed.
    ASSERT_TRUE(clock.AwaitWait([](const auto& w) { return w.length == 2s && w.signalled; }));
    clock.Advance(1s);
    // After 1 s of the 2 s wait the future is still pending; the 20 ms of real time is only a
    // margin to observe that.
    EXPECT_EQ(timed.wait_for(20ms), std::future_status::timeout);
    clock.Advance(1s);
    EXPECT_EQ(timed.get(), WaitEnd::Elapsed);

    auto signalled = std::async(std::launch::async, [&] { return clock.Wait(base::Background(), 1h, &retry); });
    ASSERT_TRUE(clock.AwaitWait([](const auto& w) { return w.length == 1h; }));
    retry.Fire();
    EXPECT_EQ(signalled.get(), WaitEnd::Signalled);

    auto [ctx, cancel] = base::WithCancel(base::Background());
    auto canceled = std::async(std::launch::async, [&, c = ctx] { return clock.Wait(c, 1h, nullptr); });
    ASSERT_TRUE(clock.AwaitWait([](const auto& w) { return !w.signalled; }));
    cancel();
    EXPECT_EQ(canceled.get(), WaitEnd::Canceled);
    // The cancelled wait had no signal and is absent, leaving the pre-fired 1 h, the 2 s and the
    // signalled 1 h.
    EXPECT_EQ(clock.SignalledWaits(), (std::vector<std::chrono::nanoseconds>{1h, 2s, 1h}));
    // Only the two 1 s Advance calls moved time: 100 + 2 = 102.
    EXPECT_EQ(clock.Now(), base::Time::FromUnix(102));
}

TEST(Clock, SystemClockWaits) {
    auto clock = NewSystemClock();
    EXPECT_EQ(clock->Wait(base::Background(), 5ms, nullptr), WaitEnd::Elapsed);
    Signal s;
    std::jthread fire([&] {
        std::this_thread::sleep_for(10ms);
        s.Fire();
    });
    EXPECT_EQ(clock->Wait(base::Background(), 1h, &s), WaitEnd::Signalled);
}
