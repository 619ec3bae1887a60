#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace korvane::platform {

namespace {

// The handler can only do async-signal-safe work: it writes one byte into a pipe, and a watcher thread turns
// that byte into a cancel.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    int saved = errno;
    char b = 's';
    (void)!write(signalPipe[1], &b, 1);
    errno = saved;
}

constexpr int kSignals[] = {SIGINT, SIGTERM};

}  // namespace

struct SignalContext::Watcher {
    std::thread thread;
    struct sigaction previous[2];
};

SignalContext::SignalContext(const base::Context& parent) {
    auto [ctx, cancel] = base::WithCancel(parent);
    ctx_ = ctx;
    cancel_ = cancel;
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return;  // signals keep their default action
    watcher_ = std::make_unique<Watcher>();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &watcher_->previous[i]);
    watcher_->thread = std::thread([fd = signalPipe[0], cancel = cancel_] {
        for (;;) {
            char b;
            ssize_t n = read(fd, &b, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n != 1 || b == 'q') return;
            cancel();
        }
    });
}

SignalContext::~SignalContext() {
    if (watcher_) {
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &watcher_->previous[i], nullptr);
        char q = 'q';
        (void)!write(signalPipe[1], &q, 1);
        watcher_->thread.join();
        close(signalPipe[0]);
        close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    cancel_();
}

}  // namespace korvane::platform
