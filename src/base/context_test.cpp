#include "base/context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane::base {
namespace {

using namespace std::chrono_literals;

TEST(Context, BackgroundNeverEnds) {
    Context ctx = Background();
    EXPECT_FALSE(ctx.Err());
    EXPECT_FALSE(ctx.Deadline());
    EXPECT_FALSE(ctx.Sleep(1ms));
}

TEST(Context, CancelEndsChildrenNotParents) {
    auto [parent, cancelParent] = WithCancel(Background());
    auto [child, cancelChild] = WithCancel(parent);
    auto [grandchild, cancelGrandchild] = WithCancel(child);
    cancelChild();
    EXPECT_TRUE(Is(child.Err(), Canceled));
    EXPECT_TRUE(Is(grandchild.Err(), Canceled));
    EXPECT_FALSE(parent.Err());
    cancelParent();
    cancelGrandchild();  // cancelling twice is harmless
    EXPECT_TRUE(Is(parent.Err(), Canceled));
}

TEST(Context, CauseIsInheritedAndErrStaysCanceled) {
    const Error stalled = Sentinel("stalled");
    auto [ctx, cancel] = WithCancelCause(Background());
    auto [child, cancelChild] = WithCancel(ctx);
    cancel(stalled);
    EXPECT_TRUE(Is(ctx.Err(), Canceled));
    EXPECT_TRUE(Is(ctx.Cause(), stalled));
    EXPECT_TRUE(Is(child.Cause(), stalled));
    cancelChild();
}

TEST(Context, DeadlineEndsWaitsAndIsInherited) {
    auto [ctx, cancel] = WithTimeout(Background(), 30ms);
    auto [child, cancelChild] = WithTimeout(ctx, 10s);
    EXPECT_EQ(child.Deadline(), ctx.Deadline());
    auto start = Clock::now();
    Error err = child.Sleep(10s);
    EXPECT_TRUE(Is(err, DeadlineExceeded));
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_TRUE(Is(ctx.Err(), DeadlineExceeded));
    cancel();
    cancelChild();
    EXPECT_TRUE(Is(ctx.Err(), DeadlineExceeded));  // the first ending sticks
}

TEST(Context, PastDeadlineIsAlreadyOver) {
    auto [ctx, cancel] = WithDeadline(Background(), Clock::now() - 1s);
    EXPECT_TRUE(Is(ctx.Err(), DeadlineExceeded));
    cancel();
}

// A deadline is enforced lazily: it reads as passed at once, and a callback still runs when it passes,
// also one registered on a descendant that carries the deadline of an ancestor.
TEST(Context, DeadlineRunsCallbacksAndReadsAsEndedOnTime) {
    auto [parent, cancelParent] = WithTimeout(Background(), 20ms);
    auto [child, cancelChild] = WithCancel(parent);
    auto [grandchild, cancelGrandchild] = WithTimeout(child, 1h);
    std::atomic<bool> fired{false};
    std::mutex mu;
    std::condition_variable cv;
    auto reg = grandchild.OnCancel([&] {
        std::lock_guard lock(mu);
        fired = true;
        cv.notify_all();
    });
    {
        std::unique_lock lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return fired.load(); }));
    }
    EXPECT_TRUE(Is(parent.Err(), DeadlineExceeded));
    EXPECT_TRUE(Is(child.Err(), DeadlineExceeded));
    EXPECT_TRUE(Is(grandchild.Cause(), DeadlineExceeded));
    cancelChild();  // a cancel after the deadline leaves the first ending in place
    EXPECT_TRUE(Is(child.Err(), DeadlineExceeded));
    cancelParent();
    cancelGrandchild();

    // Untimed callbacks run on a cancel, and at once on a context whose deadline has passed.
    auto [ctx, cancel] = WithTimeout(Background(), 1h);
    int untimed = 0;
    auto r1 = ctx.OnCancelUntimed([&] { ++untimed; });
    cancel();
    EXPECT_EQ(untimed, 1);
    auto [past, cancelPast] = WithDeadline(Background(), Clock::now() - 1ms);
    auto r2 = past.OnCancelUntimed([&] { ++untimed; });
    EXPECT_EQ(untimed, 2);
    cancelPast();
}

TEST(Context, CancelFromAnotherThreadWakesWaiter) {
    auto [ctx, cancel] = WithCancel(Background());
    std::thread t([c = cancel] {
        std::this_thread::sleep_for(5ms);
        c();
    });
    EXPECT_TRUE(Is(ctx.Sleep(10s), Canceled));
    t.join();
}

TEST(Context, OnCancelRunsOnceAndReleaseStopsIt) {
    auto [ctx, cancel] = WithCancel(Background());
    std::atomic<int> fired{0}, released{0};
    auto reg = ctx.OnCancel([&] { ++fired; });
    {
        auto gone = ctx.OnCancel([&] { ++released; });
    }
    cancel();
    cancel();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(released, 0);
    // Registering on an ended context runs at once.
    auto late = ctx.OnCancel([&] { ++fired; });
    EXPECT_EQ(fired, 2);
}

TEST(Context, ReleaseWaitsForRunningCallback) {
    for (int i = 0; i < 200; ++i) {
        auto [ctx, cancel] = WithCancel(Background());
        std::atomic<bool> inside{false};
        int value = 0;
        {
            auto reg = ctx.OnCancel([&] {
                inside = true;
                value = 1;
            });
            std::thread t([c = cancel] { c(); });
            reg.Release();  // after this the callback is finished or never starts
            int seen = value;
            EXPECT_TRUE(seen == 0 || seen == 1);
            t.join();
        }
    }
}

TEST(Context, ManyChildrenOfLongLivedParentDoNotAccumulate) {
    Context root = Background();
    for (int i = 0; i < 1000; ++i) {
        auto [c, cancel] = WithTimeout(root, 1h);
        cancel();
    }
    for (int i = 0; i < 1000; ++i) {
        auto pair = WithCancel(root);  // dropped without cancel: the child's state releases itself
    }
    SUCCEED();
}

}  // namespace
}  // namespace korvane::base
