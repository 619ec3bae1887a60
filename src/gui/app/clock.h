// Time for the controller: the current instant and waits that end early on cancellation or on a signal.
// The system clock runs the program; ManualClock lets tests and scripts move time by hand, so back-off,
// sign-in expiry and catalogue freshness are checked without sleeping.
#pragma once

#include "base/context.h"
#include "base/time.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korvane::gui::app {

// A queue of capacity one without content: Fire puts a signal in unless one is already waiting; a wait takes it.
class Signal {
public:
    void Fire();
    // Takes the waiting signal, if any.
    bool Take();

    // While the returned handle lives, `fn` runs after every Fire (outside the signal's lock).
    std::shared_ptr<void> Watch(std::function<void()> fn);

private:
    std::mutex mu_;
    bool pending_ = false;
    std::vector<std::weak_ptr<std::function<void()>>> watchers_;
};

enum class WaitEnd { Elapsed, Canceled, Signalled };

class Clock {
public:
    virtual ~Clock() = default;
    virtual base::Time Now() const = 0;

    // Waits for `d` on this clock, until ctx ends, or until `signal` (may be null) fires; a signal already
    // waiting ends the wait at once. Cancellation wins over a signal, a signal over the time.
    WaitEnd Wait(const base::Context& ctx, std::chrono::nanoseconds d, Signal* signal);

protected:
    struct Waiter {
        std::mutex mu;
        std::condition_variable cv;
        void Wake();
    };
    // The instant the wait ends, in this clock's own terms; reached() tells whether it has come.
    virtual base::Time deadlineAfter(std::chrono::nanoseconds d) const { return Now().Add(d); }
    // Blocks on w.cv (w.mu held by `lock`) until woken or, for a real clock, until `deadline`.
    virtual void block(std::unique_lock<std::mutex>& lock, Waiter& w, const base::Time& deadline) = 0;
    virtual void enter(const std::shared_ptr<Waiter>&, std::chrono::nanoseconds, bool) {}
    virtual void leave(const std::shared_ptr<Waiter>&) {}
};

// The machine's clock.
class SystemClock final : public Clock {
public:
    base::Time Now() const override { return base::Time::Now(); }

private:
    void block(std::unique_lock<std::mutex>& lock, Waiter& w, const base::Time& deadline) override;
};

std::shared_ptr<Clock> NewSystemClock();

// A clock that moves only when told to. Waits end when Advance passes their end.
class ManualClock final : public Clock {
public:
    explicit ManualClock(base::Time start);
    base::Time Now() const override;

    // Moves time forward and wakes the waits whose time has come.
    void Advance(std::chrono::nanoseconds d);

    // One wait in progress: its length and whether a signal can end it.
    struct PendingWait {
        std::chrono::nanoseconds length;
        bool signalled;
    };
    std::vector<PendingWait> Pending() const;
    // Blocks (really) until some wait in progress satisfies `match`, or `limit` passes; returns whether it did.
    bool AwaitWait(const std::function<bool(const PendingWait&)>& match,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Every wait length started so far that a signal could end, in order (back-off and stream-loss waits).
    std::vector<std::chrono::nanoseconds> SignalledWaits() const;
    // Blocks (really) until `n` such waits have started, or `limit` passes; returns the length of the n-th
    // (zero when it did not start).
    std::chrono::nanoseconds AwaitSignalledWait(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    void block(std::unique_lock<std::mutex>& lock, Waiter& w, const base::Time& deadline) override;
    void enter(const std::shared_ptr<Waiter>& w, std::chrono::nanoseconds d, bool signalled) override;
    void leave(const std::shared_ptr<Waiter>& w) override;

    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    base::Time now_;
    struct Entry {
        std::shared_ptr<Waiter> waiter;
        PendingWait wait;
    };
    std::vector<Entry> waits_;
    std::vector<std::chrono::nanoseconds> history_;
};

}  // namespace korvane::gui::app
