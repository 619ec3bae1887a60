/*
 * Runs end-to-end checks of `kvctl update` against simulators put into different update states,
 * plus direct calls to cli::waitForRestart with short timings. The simulator runs v2.3.0 and
 * offers v2.4.0 unless --latest says otherwise, and --update-mode stale or pending makes the
 * install end unfinished. Interactive runs answer the prompt through standard input, while --yes,
 * -y and --json install without asking. Waiter collects the printer's output in a buffer so the
 * restart wait's text can be compared after each call.
 */
#include "cli/commands.h"
#include "kvctl/e2e.h"

#include <csignal>
#include <thread>

namespace korvane::kvctltest {
namespace {

using namespace std::chrono_literals;

// This offer starts every installing run. It ends with the restart warning, whereas --check ends
// with the "Install it with" hint.
const std::string kOffer =
    "\n  ! Update available\n\n    Installed      v2.3.0\n    Latest         v2.4.0\n\n"
    "  Korvane restarts to finish, so the VPN disconnects for a moment.\n\n";

TEST(Update, CheckWordsEachState) {
    auto current = StartSim({"--latest", "v2.3.0"});
    ASSERT_TRUE(current);
    // With or without --check, an up-to-date service gives the same text and status 0, so a plain
    // `update` does not prompt when there is nothing to install.
    for (auto args : {std::vector<std::string>{"update", "--check"}, std::vector<std::string>{"update"}}) {
        auto out = Kvctl(args, At(*current));
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.out, "\n  + Korvane is up to date (v2.3.0)\n\n");
    }
    auto available = StartSim();
    ASSERT_TRUE(available);
    auto out = Kvctl({"update", "--check"}, At(*available));
    EXPECT_EQ(out.out,
              "\n  ! Update available\n\n    Installed      v2.3.0\n    Latest         v2.4.0\n\n"
              "  Install it with: kvctl update\n\n");
    out = Kvctl({"update", "--check", "--json"}, At(*available));
    EXPECT_EQ(out.out.rfind("{\n  \"status\": \"available\",\n  \"current\": \"v2.3.0\",\n  \"latest\": \"v2.4.0\",\n", 0),
              0u)
        << out.out;
}

TEST(Update, AskThenInstallAndWaitForTheRestart) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    // "no" aborts with status 1. The prompt has no newline after it, and a pipe does not echo the
    // answer.
    auto no = Kvctl({"update"}, At(*sim, {.input = "no\n"}));
    EXPECT_EQ(no.status, 1);
    EXPECT_EQ(no.out, kOffer + "Install it now? [y/N] ");
    EXPECT_EQ(no.err, "\n  x Aborted\n\n");

    auto yes = Kvctl({"update", "--yes"}, At(*sim));
    EXPECT_EQ(yes.status, 0) << yes.err;
    // Progress lines go to standard error and the result to standard output.
    EXPECT_EQ(yes.out, kOffer + "\n\n  + Updated to v2.4.0\n\n");
    EXPECT_EQ(yes.err, "  Downloading\n  Restarting Korvane\n");

    // The same simulator now runs v2.4.0, so a second update has nothing to install.
    auto again = Kvctl({"update"}, At(*sim));
    EXPECT_EQ(again.out, "\n  + Korvane is up to date (v2.4.0)\n\n");
}

TEST(Update, JsonInstallsWithoutAsking) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    auto out = Kvctl({"update", "--json"}, At(*sim));
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(out.out.rfind("{\n  \"state\": {\n    \"status\": ", 0), 0u) << out.out;
    EXPECT_NE(out.out.find("\n  \"restarting\": true\n}\n"), std::string::npos) << out.out;
    EXPECT_FALSE(sim->WaitReady());
}

TEST(Update, StaleAndPendingInstalls) {
    auto stale = StartSim({"--update-mode", "stale"});
    ASSERT_TRUE(stale);
    auto out = Kvctl({"update", "-y"}, At(*stale));
    EXPECT_EQ(out.status, 0) << out.err;
    // In stale mode the run still exits 0 and only warns that the old version answers.
    EXPECT_EQ(out.out, kOffer + "\n\n  ! Version v2.4.0 is installed, but v2.3.0 is still running\n");

    auto pending = StartSim({"--update-mode", "pending"});
    ASSERT_TRUE(pending);
    out = Kvctl({"update", "-y"}, At(*pending));
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, kOffer + "\n  ! Version v2.4.0 is installed but not running yet\n");
    // A pending install changes the --check wording to point at `kvctl update` as the way to
    // finish.
    out = Kvctl({"update", "--check"}, At(*pending));
    EXPECT_EQ(out.out,
              "\n  ! Version v2.4.0 is installed but not running yet\n  Finish it with: kvctl update\n\n");
    // For a pending install the question is about restarting, not installing.
    const std::string question = "Restart Korvane now? The VPN will disconnect briefly. [y/N] ";
    out = Kvctl({"update"}, At(*pending, {.input = "n\n"}));
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.out, "\n  ! Version v2.4.0 is installed but not running yet\n\n" + question);
    // Answering yes still ends with the pending warning in this mode, with status 0.
    out = Kvctl({"update"}, At(*pending, {.input = "y\n"}));
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "\n  ! Version v2.4.0 is installed but not running yet\n\n" + question +
                           "\n  ! Version v2.4.0 is installed but not running yet\n");
}

// The wait after an install, with short timings, driven directly.
struct Waiter {
    cli::ui::Buffer out;
    cli::Env env{cli::ui::Printer(out, cli::ui::Caps{})};
    // Short durations keep each wait brief. The last case raises `limit` so that only its cancel
    // can end the wait.
    cli::RestartWait fast{300ms, 20ms, 20ms, 200ms};
};

TEST(Update, RestartWaitOutcomes) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    {
        Waiter w;
        w.env.endpoint = sim->Endpoint();
        // The simulator already runs v2.3.0, so the wait returns no error and reports the update
        // as done.
        EXPECT_FALSE(cli::waitForRestart(base::Background(), w.env, "v2.3.0", "", w.fast));
        EXPECT_EQ(w.out.Text(), "\n  + Updated to v2.3.0\n\n");
    }
    {
        Waiter w;
        w.env.endpoint = sim->Endpoint();
        // The service never reaches v9.0.0. The wait still returns no error, but it prints the
        // stale warning and the restart command it was given.
        EXPECT_FALSE(cli::waitForRestart(base::Background(), w.env, "v9.0.0", "systemctl restart korvaned", w.fast));
        EXPECT_EQ(w.out.Text(),
                  "\n  ! Version v9.0.0 is installed, but v2.3.0 is still running\n"
                  "  Finish it by restarting Korvane:\n\n    systemctl restart korvaned\n\n");
    }
    {
        Waiter w;
        // Nothing listens here, so the service never comes back. The outcome is a printed warning,
        // not an error.
        w.env.endpoint = "unix:" + sim->Root() + "/nothing.sock";
        EXPECT_FALSE(cli::waitForRestart(base::Background(), w.env, "v2.4.0", "", w.fast));
        EXPECT_EQ(w.out.Text(),
                  "\n  ! Korvane was updated but has not come back yet\n  Check on it with: kvctl status\n\n");
    }
    {
        Waiter w;
        w.env.endpoint = "unix:" + sim->Root() + "/nothing.sock";
        w.fast.limit = 10s;
        auto [ctx, cancel] = base::WithCancel(base::Background());
        // After 100ms the cancel ends the wait well before the 10s limit. It returns Canceled and
        // prints nothing.
        std::thread interrupt([cancel = cancel] {
            std::this_thread::sleep_for(100ms);
            cancel();
        });
        base::Error err = cli::waitForRestart(ctx, w.env, "v2.4.0", "", w.fast);
        interrupt.join();
        EXPECT_TRUE(base::Is(err, base::Canceled)) << err.Text();
        EXPECT_EQ(w.out.Text(), "");
    }
}

}  // namespace
}  // namespace korvane::kvctltest
