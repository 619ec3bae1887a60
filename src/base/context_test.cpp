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
    auto start = SteadyClock::now();
    Error err = child.Sleep(10s);
    EXPECT_TRUE(Is(err, DeadlineExceeded));
    EXPECT_LT(SteadyClock::now() - start, 5s);
    EXPECT_TRUE(Is(ctx.Err(), DeadlineExceeded));
    cancel();
    cancelChild();
    EXPECT_TRUE(Is(ctx.Err(), DeadlineExceeded));  // the first ending sticks
}

TEST(Context, PastDeadlineIsAlreadyOver) {
    auto [ctx, cancel] = WithDeadline(Background(), SteadyClock::now() - 1s);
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
    auto [past, cancelPast] = WithDeadline(Background(), SteadyClock::now() - 1ms);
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
    // Released while the cancelling thread is inside the callback: Release returns only after it has finished.
    for (int i = 0; i < 20; ++i) {
        auto [ctx, cancel] = WithCancel(Background());
        std::atomic<bool> inside{false}, releasing{false}, finished{false};
        auto reg = ctx.OnCancel([&] {
            inside = true;
            while (!releasing) std::this_thread::yield();
            // Still busy for a while after Release was called.
            for (int k = 0; k < 1000; ++k) std::this_thread::yield();
            finished = true;
        });
        std::thread t([c = cancel] { c(); });
        while (!inside) std::this_thread::yield();
        releasing = true;
        reg.Release();
        EXPECT_TRUE(finished) << "Release returned while the callback ran";
        t.join();
    }
    // Released before the cancel: the callback never runs.
    auto [ctx, cancel] = WithCancel(Background());
    std::atomic<bool> ran{false};
    auto reg = ctx.OnCancel([&] { ran = true; });
    reg.Release();
    cancel();
    EXPECT_FALSE(ran);
    // Released from inside its own callback, on the cancelling thread: no wait for itself.
    auto [ctx2, cancel2] = WithCancel(Background());
    CancelRegistration self;
    std::atomic<bool> released{false};
    self = ctx2.OnCancel([&] {
        self.Release();
        released = true;
    });
    cancel2();
    EXPECT_TRUE(released);
}

TEST(Context, ManyChildrenOfLongLivedParentDoNotAccumulate) {
    Context root = Background();
    for (int i = 0; i < 1000; ++i) {
        auto [c, cancel] = WithTimeout(root, 1h);
        ASSERT_EQ(detail::Registrations(root), 1u);
        cancel();
        ASSERT_EQ(detail::Registrations(root), 0u) << "a cancelled child stays registered on its parent";
    }
    std::weak_ptr<detail::ContextState> dropped;
    for (int i = 0; i < 1000; ++i) {
        auto pair = WithCancel(root);  // dropped without cancel: the child's state releases itself
        dropped = pair.first.State();
    }
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(detail::Registrations(root), 0u) << "dropped children stay registered on their parent";
    // Released registrations go too.
    for (int i = 0; i < 100; ++i) auto reg = root.OnCancel([] {});
    EXPECT_EQ(detail::Registrations(root), 0u);
    // What is still live stays, and goes with its child.
    {
        auto [child, cancel] = WithCancel(root);
        auto reg = child.OnCancel([] {});
        EXPECT_EQ(detail::Registrations(root), 1u);
        EXPECT_EQ(detail::Registrations(child), 1u);
    }
    EXPECT_EQ(detail::Registrations(root), 0u);
}

}  // namespace
}  // namespace korvane::base
