// Many clients at once against one simulator: kept-alive requests from several threads while event streams
// stay open, as the desktop application and a command-line tool do together.
#include "base/context.h"
#include "ipc/client.h"
#include "stream_log.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace korvane {
namespace {

TEST(SimConcurrency, ManyClientsAndStreamsAtOnce) {
    auto sim = testsupport::SimProcess::Start({"--signed-in"});
    ASSERT_TRUE(sim) << sim.error().Text();
    auto shared = (*sim)->Client();
    simtest::StreamLog a(shared), b((*sim)->Client());
    ASSERT_TRUE(a.WaitType("hello"));
    ASSERT_TRUE(b.WaitType("hello"));

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            auto own = (*sim)->Client();
            for (int i = 0; i < 15; ++i) {
                const auto& c = (t % 2) ? own : shared;
                if (!c.Status(base::Background())) ++failures;
                if (!c.Locations(base::Background())) ++failures;
            }
        });
    }
    ASSERT_TRUE(shared.Connect(base::Background(), {"DE", false}));
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Both streams saw the same connection.
    EXPECT_TRUE(a.WaitState("connected"));
    EXPECT_TRUE(b.WaitState("connected"));
}

}  // namespace
}  // namespace korvane
