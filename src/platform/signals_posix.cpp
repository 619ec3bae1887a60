#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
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

struct Loop {
    int readFd = -1;
    base::CancelFunc cancel;
};

// The watcher thread's loop. It allocates nothing until a signal comes: a thread's first malloc or free
// sets up a heap arena of its own, which costs a short-lived program more than starting the thread does.
void* watch(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    for (;;) {
        char b;
        ssize_t n = read(loop->readFd, &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1 || b == 'q') return nullptr;
        loop->cancel();
    }
}

}  // namespace

struct SignalContext::Watcher {
    pthread_t thread{};
    Loop loop;
    struct sigaction previous[2];
};

SignalContext::SignalContext(const base::Context& parent) {
    auto [ctx, cancel] = base::WithCancel(parent);
    ctx_ = ctx;
    cancel_ = cancel;
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return;  // signals keep their default action
    watcher_ = std::make_unique<Watcher>();
    watcher_->loop = {signalPipe[0], cancel_};
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (pthread_create(&watcher_->thread, nullptr, watch, &watcher_->loop) != 0) {
        close(signalPipe[0]);
        close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
        watcher_.reset();
        return;
    }
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &watcher_->previous[i]);
}

SignalContext::~SignalContext() {
    if (watcher_) {
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &watcher_->previous[i], nullptr);
        char q = 'q';
        (void)!write(signalPipe[1], &q, 1);
        pthread_join(watcher_->thread, nullptr);
        close(signalPipe[0]);
        close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    cancel_();
}

}  // namespace korvane::platform
