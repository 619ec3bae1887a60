// Interrupt (Ctrl-C) and termination requests delivered as the cancellation of a context.
#pragma once

#include "base/context.h"

#include <memory>

namespace korvane::platform {

// While it lives, an interrupt or a termination request (SIGINT, SIGTERM; Ctrl-C, Ctrl-Break and console
// close on Windows) cancels Context() instead of ending the process; the context also ends when `parent`
// does. Destroying it restores the previous handling of those signals. One instance at a time per process.
class SignalContext {
public:
    explicit SignalContext(const base::Context& parent = base::Background());
    ~SignalContext();
    SignalContext(const SignalContext&) = delete;
    SignalContext& operator=(const SignalContext&) = delete;

    const base::Context& Context() const { return ctx_; }

private:
    base::Context ctx_;
    base::CancelFunc cancel_;
    struct Watcher;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace korvane::platform
