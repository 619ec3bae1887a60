/*
 * Tests Supervisor in two ways. FakeHost scripts discovery answers, `service status` output and
 * approval results, with a clock that moves only in Sleep, so the 20-second wait and the prompt
 * sequences finish instantly. StandIn writes shell scripts into a temporary directory, and
 * StandInHost runs them as real processes through SystemHost while discovery looks for a marker
 * file. Attempt runs one Ensure and records every phase and sentence. Tests check phases, the last
 * sentence, error text and identity, and the commands run with approval.
 */
#include "gui/supervisor/supervisor.h"
#include "gui/supervisor/testing.h"

#include "ipc/endpoint.h"
#include "ipc/errors.h"
#include "platform/privatedir.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace korvane;
using namespace korvane::gui::supervisor;
using namespace std::chrono_literals;

namespace {

// The user sentences are written out in full here, so any change in wording, including the
// platform phrases they embed, fails these tests.
const std::string kMissing = "Korvane's background service is missing. Reinstall the app.";
const std::string kRefusedAgain =
    "Korvane's background service is running, but this account isn't allowed to control it. Sign out and back in, "
    "or reinstall Korvane.";
const std::string kNeedsAccess =
    "Korvane needs administrator approval once, to let this account control the VPN. Without it the app can't reach "
    "its background service.";
const std::string kUnreadable = "Korvane's background service isn't running. Restart the app to set it up.";
const std::string kNeedsInstall =
    "Korvane needs administrator approval once, to install its background service. Without it the app can't build a "
    "tunnel.";

// Both wrap their sentinel with an endpoint suffix, so base::Is still matches while Text differs
// from the bare sentinel.
base::Error unreachable() { return base::Wrap(ipc::ErrUnreachable, "{} (tried unix:/x)", ipc::ErrUnreachable); }
base::Error refused() { return base::Wrap(discover::ErrAccessDenied, "{} (unix:/x)", discover::ErrAccessDenied); }
discover::Found found() { return discover::Found{.Endpoint = {"unix", "/x"}, .Layout = {}, .Tried = {"unix:/x"}}; }

// A scripted machine: discovery answers from a queue (the last answer repeats), time moves only when slept.
struct FakeHost : Host {
    // The front answer is popped only while more than one remains, so the last answer repeats
    // forever. The default unreachable answer means discovery never succeeds unless a test changes
    // it.
    std::deque<base::Result<discover::Found>> finds{unreachable()};
    int findCalls = 0;
    std::string exe = "/app/korvane-gui";
    // Serves both as the set of existing files and as the PATH contents. LookPath finds only
    // entries under /usr/bin/.
    std::vector<std::string> files{"/app/korvaned"};
    // By default the state is "running" with no error, so Ensure runs no command and goes straight
    // to waiting.
    Output status{"running", {}};
    std::vector<std::string> elevated;  // the commands run with approval
    // Each approval uses up one entry. An error entry makes StartElevated fail and records no
    // command.
    std::deque<base::Error> elevation;  // what each approval gives; empty: success
    // After this many successful setup commands discovery starts answering.
    bool answersAfterSetup = false;
    // Starts at the epoch and moves only through Sleep.
    std::chrono::steady_clock::time_point now{};

    base::Result<discover::Found> Find(const base::Context&, std::string_view) override {
        ++findCalls;
        // Once any command has been recorded, every later discovery succeeds and the queue is
        // ignored.
        if (answersAfterSetup && !elevated.empty()) return found();
        auto r = finds.front();
        if (finds.size() > 1) finds.pop_front();
        return r;
    }
    base::Result<std::string> Executable() override { return exe; }
    base::Result<std::string> LookPath(std::string_view name) override {
        for (auto& f : files) {
            if (f == "/usr/bin/" + std::string(name)) return f;
        }
        return base::New("not found");
    }
    bool IsFile(const std::string& path) override { return std::find(files.begin(), files.end(), path) != files.end(); }
    Output RunHidden(const base::Context&, const std::string&, const std::vector<std::string>&,
                     std::chrono::nanoseconds) override {
        return status;
    }
    // Records the program and its arguments joined by blanks, e.g. "/app/korvaned install
    // --start", only when approval succeeds. It returns a null process, so runElevated skips both
    // waiting and the exit status.
    base::Result<std::unique_ptr<Elevated>> StartElevated(const std::string& program,
                                                          const std::vector<std::string>& args) override {
        std::string cmd = program;
        for (auto& a : args) cmd += " " + a;
        base::Error err;
        if (!elevation.empty()) {
            err = elevation.front();
            elevation.pop_front();
        }
        if (err) return err;
        elevated.push_back(cmd);
        return std::unique_ptr<Elevated>();  // ran to completion
    }
    std::chrono::steady_clock::time_point Now() override { return now; }
    // Checks cancellation before moving the clock, so a cancelled context ends waits as the real
    // Sleep does.
    base::Error Sleep(const base::Context& ctx, std::chrono::nanoseconds d) override {
        if (auto err = ctx.Err()) return err;
        now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(d);
        return {};
    }
};

struct Attempt {
    std::vector<std::pair<std::string, std::string>> reports;
    base::Result<discover::Found> result = base::New("not run");

    // Ensure runs in the constructor. The callback fails the test on any non-empty error and
    // records each report in order.
    Attempt(Supervisor& s, const base::Context& ctx = base::Background()) {
        result = s.Ensure(ctx, [&](std::string_view phase, std::string_view message, const base::Error& err) {
            EXPECT_FALSE(err);
            reports.emplace_back(phase, message);
        });
    }
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (auto& [p, m] : reports) out.push_back(p);
        return out;
    }
    // Returns an empty string when nothing was reported, so an unexpected empty run fails the
    // comparison instead of crashing.
    std::string last() const { return reports.empty() ? "" : reports.back().second; }
};

using Phases = std::vector<std::string>;

}  // namespace

TEST(Supervisor, AnswersAtOnce) {
    auto host = std::make_shared<FakeHost>();
    host->finds = {found()};
    Supervisor s("", host);
    Attempt r(s);
    ASSERT_TRUE(r.result);
    // Discovery succeeds at once, so the only report is "searching" and nothing is run with
    // approval.
    EXPECT_EQ(r.phases(), Phases{"searching"});
    EXPECT_EQ(r.reports[0].second, "Looking for the Korvane background service…");
    EXPECT_TRUE(host->elevated.empty());
}

TEST(Supervisor, SetupByServiceState) {
    struct Case {
        std::string output;
        bool fails;
        std::string command;  // empty: nothing run
        Phases phases;
    } cases[] = {
        {"service: NOT INSTALLED", false, "/app/korvaned install --start", {"searching", "installing", "waiting"}},
        {"not-installed, not running", false, "/app/korvaned install --start", {"searching", "installing", "waiting"}},
        {"Running", true, "", {"searching", "waiting"}},  // an error exit with a clear state still counts
        {"state: STOPPED", false, "/app/korvaned service start", {"searching", "starting", "waiting"}},
        {"unit failed", false, "/app/korvaned service start", {"searching", "starting", "waiting"}},
        {"???", false, "/app/korvaned service start", {"searching", "starting", "waiting"}},
    };
    for (const auto& c : cases) {
        auto host = std::make_shared<FakeHost>();
        host->status = {c.output, c.fails ? base::New("exit status 3") : base::Error()};
        host->answersAfterSetup = true;
        // Nothing is elevated in this case, so answersAfterSetup never takes effect. The queue
        // supplies the later success instead: the first Find fails, and the Finds in the wait
        // answer.
        if (c.command.empty()) host->finds = {unreachable(), found()};
        Supervisor s("", host);
        Attempt r(s);
        EXPECT_TRUE(r.result) << c.output << ": " << r.result.err().Text();
        EXPECT_EQ(r.phases(), c.phases) << c.output;
        EXPECT_EQ(host->elevated, c.command.empty() ? std::vector<std::string>{} : std::vector{c.command}) << c.output;
    }
    // The not-installed check comes before running, even when both words appear.
    EXPECT_EQ(parseServiceStatus("Not Installed; running"), serviceState::serviceNotInstalled);
}

TEST(Supervisor, FailuresReportBlockedWithTheirSentence) {
    struct Case {
        std::string name;
        std::function<void(FakeHost&)> setup;
        std::string sentence, error;
    } cases[] = {
        {"no program", [](FakeHost& h) { h.files.clear(); }, kMissing,
         "korvaned was not found beside this application or on PATH"},
        {"state unreadable", [](FakeHost& h) { h.status = {"", base::New("context deadline exceeded")}; }, kUnreadable,
         "read the background service's state: context deadline exceeded"},
        {"install declined",
         [](FakeHost& h) {
             h.status = {"not installed", {}};
             h.elevation = {platform::ErrElevationDeclined};
         },
         kNeedsInstall, "administrator approval was declined"},
        {"no approval tool",
         [](FakeHost& h) {
             h.status = {"stopped", {}};
             // A failure to ask for approval, other than a decline, keeps its cause behind the
             // "ask for administrator approval:" prefix.
             h.elevation = {base::New("exec: \"pkexec\": executable file not found in $PATH")};
         },
         kNeedsInstall, "ask for administrator approval: exec: \"pkexec\": executable file not found in $PATH"},
        {"access repair declined",
         [](FakeHost& h) {
             h.finds = {refused()};
             h.elevation = {platform::ErrElevationDeclined};
         },
         kNeedsAccess, "administrator approval was declined"},
        // Another user's folder: nothing is set up, nothing is run with approval.
        {"unsafe runtime directory",
         [](FakeHost& h) {
             // The unsafe-directory error is returned as it came from discovery, and its text also
             // appears inside the blocked sentence.
             h.finds = {base::Wrap(platform::ErrUnsafeDir, "unsafe directory /tmp/korvane-1000: it belongs to uid 65534, "
                                                           "not to this user (uid 1000)")};
         },
         "Korvane won't use a folder that another account can change (unsafe directory /tmp/korvane-1000: it "
         "belongs to uid 65534, not to this user (uid 1000)). Remove it, or set XDG_RUNTIME_DIR to a directory only "
         "you can write to.",
         "unsafe directory /tmp/korvane-1000: it belongs to uid 65534, not to this user (uid 1000)"},
    };
    for (const auto& c : cases) {
        auto host = std::make_shared<FakeHost>();
        c.setup(*host);
        Supervisor s("", host);
        Attempt r(s);
        ASSERT_FALSE(r.result) << c.name;
        EXPECT_EQ(r.result.error().Text(), c.error) << c.name;
        EXPECT_EQ(r.reports.back().first, "blocked") << c.name;
        EXPECT_EQ(r.last(), c.sentence) << c.name;
        if (c.name == "unsafe runtime directory") {
            // The unsafe-folder path returns before the program is even located, so no approval is
            // asked for.
            EXPECT_TRUE(host->elevated.empty());
        }
    }
    // The declined prompt is recognisable by identity.
    auto host = std::make_shared<FakeHost>();
    host->status = {"stopped", {}};
    host->elevation = {platform::ErrElevationDeclined};
    Supervisor s("", host);
    // Identity is checked separately from text, since callers test for the sentinel with base::Is.
    EXPECT_TRUE(base::Is(Attempt(s).result.error(), ErrApprovalDeclined));
}

TEST(Supervisor, OneAccessRepairBetweenSuccessfulDiscoveries) {
    auto host = std::make_shared<FakeHost>();
    host->finds = {refused()};
    Supervisor s("", host);

    Attempt first(s);  // repairs once, then waits: still refused after 20 s
    // Discovery keeps refusing through the whole wait, so the result is the refusal itself.
    EXPECT_EQ(first.phases(), (Phases{"searching", "installing", "waiting"}));
    EXPECT_EQ(first.reports[1].second,
              "Setting up access to the Korvane background service. Approve the prompt to continue.");
    EXPECT_EQ(host->elevated, std::vector<std::string>{"/app/korvaned install --start"});
    ASSERT_FALSE(first.result);
    EXPECT_TRUE(base::Is(first.result.error(), discover::ErrAccessDenied));
    EXPECT_EQ(first.result.error().Text(), refused().Text());  // no time-out wording for a refusal

    Attempt second(s);  // no second prompt
    EXPECT_EQ(second.phases(), (Phases{"searching", "blocked"}));
    EXPECT_EQ(second.last(), kRefusedAgain);
    EXPECT_TRUE(base::Is(second.result.error(), discover::ErrAccessDenied));
    EXPECT_EQ(host->elevated.size(), 1u);

    // The first discovery succeeds and clears `repaired`. After that the refusal repeats, so the
    // next Attempt is refused afresh.
    host->finds = {found(), refused()};
    EXPECT_TRUE(Attempt(s).result);
    // SupervisorTesting reaches the private flag to confirm that the success cleared it.
    EXPECT_FALSE(SupervisorTesting::repaired(s));
    Attempt again(s);  // refused after a success: a prompt again
    EXPECT_EQ(again.phases(), (Phases{"searching", "installing", "waiting"}));
    EXPECT_EQ(host->elevated.size(), 2u);
}

TEST(Supervisor, WaitForDaemonGivesUpAfterTwentySecondsAndOneMoreTry) {
    auto host = std::make_shared<FakeHost>();
    Supervisor s("", host);
    // The default queue answers unreachable forever, and the fake clock runs 20.25 s in 81 sleeps.
    auto r = SupervisorTesting::waitForDaemon(s, base::Background(), "");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), "korvaned is not reachable (tried unix:/x): it did not start within 20s");
    EXPECT_TRUE(base::Is(r.error(), ipc::ErrUnreachable));
    // 250 ms steps over 20 s, then the attempt after the deadline.
    EXPECT_EQ(host->findCalls, 82);

    // With an already-cancelled context the first Find fails before the deadline. The following
    // Sleep then returns Canceled, which waitForDaemon passes on unwrapped.
    auto [ctx, cancel] = base::WithCancel(base::Background());
    cancel();
    EXPECT_TRUE(base::Is(SupervisorTesting::waitForDaemon(s, ctx, "").error(), base::Canceled));
}

TEST(Supervisor, DaemonBinaryBesideTheAppThenOnPath) {
    auto host = std::make_shared<FakeHost>();
    Supervisor s("", host);
    // The executable is /app/korvane-gui, so the file beside it is /app/korvaned.
    EXPECT_EQ(*SupervisorTesting::daemonBinary(s), "/app/korvaned");
    host->files = {"/usr/bin/korvaned"};  // beside the app only a directory, which IsFile rejects
    EXPECT_EQ(*SupervisorTesting::daemonBinary(s), "/usr/bin/korvaned");
    host->files.clear();
    EXPECT_TRUE(base::Is(SupervisorTesting::daemonBinary(s).error(), ErrDaemonNotFound));
}

TEST(Supervisor, QuoteArgs) {
    struct Case {
        std::vector<std::string> args;
        std::string want;
    } cases[] = {
        {{"install", "--start"}, "install --start"},
        {{"a b", "c"}, "\"a b\" c"},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"", "x"}, " x"},
        {{"C:\\dir\\x"}, "C:\\dir\\x"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteArgs(c.args), c.want);
}

// The real processes: a stand-in korvaned script and a stand-in approval tool.
namespace {

// Creates a unique directory with mkdtemp. Its korvaned script appends its arguments to "ran". For
// `service status` it prints "state" and exits with "status-exit" (0 when absent). For anything
// else it exits with "setup-exit" when present, and otherwise writes "up" and exits 0. The approve
// script exits non-zero while a "decline" file exists, and otherwise runs the command it was
// given.
struct StandIn {
    fs::path dir;
    std::shared_ptr<Host> system;

    StandIn() {
        std::string tmpl = (fs::temp_directory_path() / "standin-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        script("korvaned", R"SH(#!/bin/sh
d=$(dirname "$0")
echo "$*" >> "$d/ran"
case "$1" in
  service) if [ "$2" = status ]; then cat "$d/state"; exit "$(cat "$d/status-exit" 2>/dev/null || echo 0)"; fi ;;
esac
[ -f "$d/setup-exit" ] && exit "$(cat "$d/setup-exit")"
echo up > "$d/up"
exit 0
)SH");
        // Approval: declines when told to, otherwise runs the command as asked.
        script("approve", R"SH(#!/bin/sh
d=$(dirname "$0")
[ -f "$d/decline" ] && exit 126
exec "$@"
)SH");
        // The approve script is the approval tool. The executable path is left to StandInHost,
        // which overrides it.
        system = SystemHost((dir / "approve").string());
    }
    // Removes the directory and every file the scripts wrote.
    ~StandIn() { fs::remove_all(dir); }

    void script(const std::string& name, const std::string& body) {
        std::ofstream(dir / name) << body;
        // owner_all makes each script executable for the owner, as the approval tool and RunHidden
        // need.
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string read(const std::string& name) {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Real processes and time; discovery answers once the stand-in service is "up".
struct StandInHost : Host {
    StandIn& s;
    explicit StandInHost(StandIn& standIn) : s(standIn) {}
    base::Result<discover::Found> Find(const base::Context&, std::string_view) override {
        if (fs::exists(s.dir / "up")) return found();
        return unreachable();
    }
    // The file need not exist. Only its parent directory is used, so the korvaned script beside it
    // is found.
    base::Result<std::string> Executable() override { return (s.dir / "korvane-gui").string(); }
    base::Result<std::string> LookPath(std::string_view n) override { return s.system->LookPath(n); }
    bool IsFile(const std::string& p) override { return s.system->IsFile(p); }
    Output RunHidden(const base::Context& c, const std::string& p, const std::vector<std::string>& a,
                     std::chrono::nanoseconds l) override {
        return s.system->RunHidden(c, p, a, l);
    }
    base::Result<std::unique_ptr<Elevated>> StartElevated(const std::string& p, const std::vector<std::string>& a) override {
        return s.system->StartElevated(p, a);
    }
    std::chrono::steady_clock::time_point Now() override { return s.system->Now(); }
    base::Error Sleep(const base::Context& c, std::chrono::nanoseconds d) override { return s.system->Sleep(c, d); }
};

}  // namespace

// The "Stopped" state selects `service start`. That run writes "up", so the waiting discovery then
// answers.
TEST(SupervisorStandIn, StartsAStoppedServiceThroughApproval) {
    StandIn t;
    t.write("state", "korvaned: Stopped\n");
    Supervisor s("", std::make_shared<StandInHost>(t));
    Attempt r(s);
    ASSERT_TRUE(r.result) << r.result.error().Text();
    EXPECT_EQ(r.phases(), (Phases{"searching", "starting", "waiting"}));
    // The approve script runs korvaned with the arguments as given, so the log holds only
    // arguments, one run per line.
    EXPECT_EQ(t.read("ran"), "service status\nservice start\n");
}

// The first Attempt reads the state and is declined before korvaned runs. The second runs install
// --start, which exits 5. "ran" therefore shows two status reads and one install.
TEST(SupervisorStandIn, DeclinedAndFailedSetup) {
    StandIn t;
    t.write("state", "not installed");
    t.write("decline", "");
    Supervisor s("", std::make_shared<StandInHost>(t));
    Attempt declined(s);
    EXPECT_TRUE(base::Is(declined.result.error(), ErrApprovalDeclined));
    EXPECT_EQ(declined.last(), kNeedsInstall);

    fs::remove(t.dir / "decline");
    t.write("setup-exit", "5");
    Attempt failed(s);
    EXPECT_EQ(failed.result.error().Text(), "setting up the background service failed (exit 5)");
    EXPECT_EQ(t.read("ran"), "service status\nservice status\ninstall --start\n");

    // An error exit that names no state cannot be read.
    t.write("state", "");
    t.write("status-exit", "4");
    Attempt unreadable(s);
    EXPECT_EQ(unreadable.result.error().Text(), "read the background service's state: exit status 4");
}

// The approve script just sleeps, and the cancel comes after 300 ms. The check for under 2 s
// relies on StartElevated returning while that tool still runs, and on waitProcess noticing the
// cancel within one 250 ms poll.
TEST(SupervisorStandIn, CancelWhileTheSetupRuns) {
    StandIn t;
    t.write("state", "stopped");
    t.script("approve", "#!/bin/sh\nexec sleep 30\n");
    Supervisor s("", std::make_shared<StandInHost>(t));
    auto [ctx, cancel] = base::WithCancel(base::Background());
    std::jthread canceller([c = cancel] {
        std::this_thread::sleep_for(300ms);
        c();
    });
    auto start = std::chrono::steady_clock::now();
    Attempt r(s, ctx);
    EXPECT_TRUE(base::Is(r.result.error(), base::Canceled)) << r.result.error().Text();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}
