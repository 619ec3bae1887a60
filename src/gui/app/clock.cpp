/*
 * Implements the waits of the controller's clocks. Clock::Wait hooks a Waiter to the signal's
 * watchers and to the context's cancellation. It then loops, checking cancellation, the signal and
 * the deadline in that order, and blocks on the waiter's condition variable between checks, so any
 * wake only reruns the checks. SystemClock blocks until the real deadline. ManualClock blocks
 * until woken and wakes every waiter in Advance; it records the waits in progress and every
 * signal-capable wait length so tests can wait for a given wait to start.
 */
#include "gui/app/clock.h"

#include <algorithm>

namespace korvane::gui::app {

void Signal::Fire() {
    std::vector<std::shared_ptr<std::function<void()>>> watchers;
    {
        std::lock_guard lock(mu_);
        // A Fire while a signal is pending wakes no one: the waiting signal has not been taken
        // yet.
        if (pending_) return;  // a signal already waiting is enough
        pending_ = true;
        for (auto& w : watchers_) {
            if (auto fn = w.lock()) watchers.push_back(std::move(fn));
        }
    }
    // Watchers run after the lock is released, so one may call Take or Watch on this signal
    // without deadlock.
    for (auto& fn : watchers) (*fn)();
}

bool Signal::Take() {
    std::lock_guard lock(mu_);
    return std::exchange(pending_, false);
}

std::shared_ptr<void> Signal::Watch(std::function<void()> fn) {
    auto handle = std::make_shared<std::function<void()>>(std::move(fn));
    std::lock_guard lock(mu_);
    // Expired watchers are pruned on each registration, so watchers_ does not grow with finished
    // waits.
    std::erase_if(watchers_, [](const auto& w) { return w.expired(); });
    watchers_.push_back(handle);
    return handle;
}

void Clock::Waiter::Wake() {
    // Taking w.mu before notifying means the wake cannot fall between Wait's last check and its
    // start of blocking, where it would be lost.
    std::lock_guard lock(mu);
    cv.notify_all();
}

WaitEnd Clock::Wait(const base::Context& ctx, std::chrono::nanoseconds d, Signal* signal) {
    auto w = std::make_shared<Waiter>();
    const base::Time deadline = deadlineAfter(d);
    std::shared_ptr<void> watch;
    // watch holds the watcher alive for the whole wait; once it goes out of scope the Signal's
    // weak reference expires.
    if (signal) watch = signal->Watch([w] { w->Wake(); });
    auto registration = ctx.OnCancel([w] { w->Wake(); });
    // Registered before the first check, so a test that sees the wait as pending and then advances
    // or fires finds it already listening.
    enter(w, d, signal != nullptr);
    WaitEnd end;
    {
        std::unique_lock lock(w->mu);
        for (;;) {
            if (ctx.Done()) {
                end = WaitEnd::Canceled;
                break;
            }
            if (signal && signal->Take()) {
                end = WaitEnd::Signalled;
                break;
            }
            // On ManualClock, Now moves only through Advance: a 2 s wait begun at 100 ends once
            // Advance has brought time to 102.
            if (Now() >= deadline) {
                end = WaitEnd::Elapsed;
                break;
            }
            block(lock, *w, deadline);
        }
    }
    leave(w);
    return end;
}

void SystemClock::block(std::unique_lock<std::mutex>& lock, Waiter& w, const base::Time& deadline) {
    // An early or spurious return is harmless: Wait rechecks and blocks again with the remaining
    // time.
    w.cv.wait_for(lock, deadline.Sub(Now()));
}

std::shared_ptr<Clock> NewSystemClock() { return std::make_shared<SystemClock>(); }

ManualClock::ManualClock(base::Time start) : now_(start) {}

base::Time ManualClock::Now() const {
    std::lock_guard lock(mu_);
    return now_;
}

void ManualClock::Advance(std::chrono::nanoseconds d) {
    std::vector<std::shared_ptr<Waiter>> waiters;
    {
        std::lock_guard lock(mu_);
        now_ = now_.Add(d);
        for (auto& e : waits_) waiters.push_back(e.waiter);
    }
    // Every waiter is woken, not only those due; each rechecks its own deadline and blocks again
    // if it has not come.
    for (auto& w : waiters) w->Wake();
}

void ManualClock::block(std::unique_lock<std::mutex>& lock, Waiter& w, const base::Time&) { w.cv.wait(lock); }

void ManualClock::enter(const std::shared_ptr<Waiter>& w, std::chrono::nanoseconds d, bool signalled) {
    std::lock_guard lock(mu_);
    waits_.push_back({w, {d, signalled}});
    // history_ keeps each signal-capable length for good, while leave removes the entry from
    // waits_.
    if (signalled) history_.push_back(d);
    changed_.notify_all();
}

void ManualClock::leave(const std::shared_ptr<Waiter>& w) {
    std::lock_guard lock(mu_);
    std::erase_if(waits_, [&](const Entry& e) { return e.waiter == w; });
    changed_.notify_all();
}

std::vector<ManualClock::PendingWait> ManualClock::Pending() const {
    std::lock_guard lock(mu_);
    std::vector<PendingWait> out;
    for (const auto& e : waits_) out.push_back(e.wait);
    return out;
}

bool ManualClock::AwaitWait(const std::function<bool(const PendingWait&)>& match, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, limit, [&] {
        return std::any_of(waits_.begin(), waits_.end(), [&](const Entry& e) { return match(e.wait); });
    });
}

std::vector<std::chrono::nanoseconds> ManualClock::SignalledWaits() const {
    std::lock_guard lock(mu_);
    return history_;
}

std::chrono::nanoseconds ManualClock::AwaitSignalledWait(size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mu_);
    // n counts from one, so n=1 returns the first recorded length; a timeout returns zero
    // nanoseconds.
    if (!changed_.wait_for(lock, limit, [&] { return history_.size() >= n; })) return {};
    return history_[n - 1];
}

}  // namespace korvane::gui::app
