/*
 * Checks that SignalContext turns SIGINT and SIGTERM into a cancel of its context instead of
 * ending the test process, that it ends with its parent, and that destroying it puts back the
 * default SIGINT action.
 */
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

TEST(SignalContext, InterruptAndTerminationCancelInsteadOfEnding) {
    for (int sig : {SIGINT, SIGTERM}) {
        SignalContext s;
        EXPECT_FALSE(s.Context().Done());
        // The handler only writes a byte to the pipe, and the watcher thread cancels later, so the
        // check waits on the context before reading Err.
        std::raise(sig);
        s.Context().Sleep(5s);
        EXPECT_TRUE(base::Is(s.Context().Err(), base::Canceled)) << sig;
    }
}

TEST(SignalContext, EndsWithItsParentAndRestoresTheDefault) {
    auto [parent, cancel] = base::WithCancel(base::Background());
    {
        SignalContext s(parent);
        cancel();
        EXPECT_TRUE(s.Context().Done());
    }
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace korvane::platform
