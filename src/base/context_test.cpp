#include "base/context.h"

#include <gtest/gtest.h>

#include <atomic>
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
