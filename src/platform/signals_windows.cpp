#include "platform/signals.h"

#include "platform/win32.h"

#include <mutex>

namespace korvane::platform {

namespace {

// The system calls the handler on a thread of its own, so it may cancel directly.
std::mutex mu;
base::CancelFunc* current = nullptr;  // the live instance's cancel, under mu

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: {
        std::lock_guard lock(mu);
        if (current == nullptr) return FALSE;  // default handling: end the process
        (*current)();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

struct SignalContext::Watcher {};

SignalContext::SignalContext(const base::Context& parent) {
    auto [ctx, cancel] = base::WithCancel(parent);
    ctx_ = ctx;
    cancel_ = cancel;
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) return;  // the events keep their default action
    watcher_ = std::make_unique<Watcher>();
    std::lock_guard lock(mu);
    current = &cancel_;
}

SignalContext::~SignalContext() {
    if (watcher_) {
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
        std::lock_guard lock(mu);
        current = nullptr;
    }
    cancel_();
}

}  // namespace korvane::platform
