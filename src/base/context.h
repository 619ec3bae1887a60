// Cancellation contexts.
//
// A Context carries a cancel signal, an optional deadline and the cause of its ending, and is inherited by
// the operations it starts: cancelling a context cancels its children. Blocking operations either wait on
// the context (Sleep, WaitUntil) or register a callback with OnCancel that interrupts them (closing a
// socket, waking a wait), so a cancel from any thread ends them within milliseconds.
#pragma once

#include "base/error.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace korvane::base {

using SteadyClock = std::chrono::steady_clock;

// The errors of an ended context, recognised with Is.
extern const Error Canceled;          // "context canceled"
extern const Error DeadlineExceeded;  // "context deadline exceeded"

namespace detail {
struct ContextState;
}

// Undoes an OnCancel registration when destroyed: afterwards the callback is neither running (on another
// thread) nor will it run.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(std::shared_ptr<detail::ContextState> s, unsigned long long id)
        : state_(std::move(s)), id_(id) {}
    CancelRegistration(CancelRegistration&& o) noexcept { *this = std::move(o); }
    CancelRegistration& operator=(CancelRegistration&& o) noexcept;
    ~CancelRegistration() { Release(); }
    void Release();

private:
    std::shared_ptr<detail::ContextState> state_;
    unsigned long long id_ = 0;
};

class Context {
public:
    Context();  // the background context: never ends

    // Empty while the context is live; Canceled or DeadlineExceeded once it has ended.
    Error Err() const;
    // The cause given to the cancel that ended it (the same as Err() when none was given).
    Error Cause() const;
    bool Done() const { return static_cast<bool>(Err()); }
    std::optional<SteadyClock::time_point> Deadline() const;

    // Wait for `d` to pass or the context to end; returns Err() (empty when the time passed).
    Error Sleep(SteadyClock::duration d) const;
    Error WaitUntil(SteadyClock::time_point t) const;
    void Wait() const;

    // Run fn once when the context ends; at once, on this thread, when it already has.
    [[nodiscard]] CancelRegistration OnCancel(std::function<void()> fn) const;
    // Like OnCancel, for a caller that watches Deadline() itself (an I/O loop with its own timer): fn runs
    // on a cancel, but the passing of the deadline alone may not run it. This keeps the process from
    // starting the thread that wakes at deadlines.
    [[nodiscard]] CancelRegistration OnCancelUntimed(std::function<void()> fn) const;

    explicit Context(std::shared_ptr<detail::ContextState> s) : s_(std::move(s)) {}
    const std::shared_ptr<detail::ContextState>& State() const { return s_; }

private:
    std::shared_ptr<detail::ContextState> s_;
};

namespace detail {
// How many callbacks (children's included) wait for ctx to end: what tests count to see that children
// and released registrations do not pile up on a long-lived parent.
size_t Registrations(const Context& ctx);
}  // namespace detail

using CancelFunc = std::function<void()>;
using CancelCauseFunc = std::function<void(Error cause)>;

Context Background();
std::pair<Context, CancelFunc> WithCancel(const Context& parent);
// Like WithCancel, but the cancel records a cause that Cause() reports (Err() stays Canceled).
std::pair<Context, CancelCauseFunc> WithCancelCause(const Context& parent);
std::pair<Context, CancelFunc> WithDeadline(const Context& parent, SteadyClock::time_point deadline);
std::pair<Context, CancelFunc> WithTimeout(const Context& parent, SteadyClock::duration timeout);

// Cancels on scope exit: `auto [ctx, cancel] = WithCancel(p); CancelOnExit guard(cancel);`
class CancelOnExit {
public:
    explicit CancelOnExit(CancelFunc f) : f_(std::move(f)) {}
    CancelOnExit(const CancelOnExit&) = delete;
    CancelOnExit& operator=(const CancelOnExit&) = delete;
    ~CancelOnExit() {
        if (f_) f_();
    }

private:
    CancelFunc f_;
};

}  // namespace korvane::base
