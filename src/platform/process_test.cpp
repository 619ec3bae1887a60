/*
 * Tests the POSIX process helpers by running real shell scripts. RunHidden must return stdout and
 * stderr together as text, and an error naming the exit status, signal, deadline or cancellation.
 * StartElevated goes through an approval tool given by path, and the tool's exits 126 and 127
 * count as a declined elevation. OpenURL and StartDetached must start the child in a session of
 * its own, with an empty signal mask and the URL as one argument. Each test makes a directory with
 * mkdtemp, writes scripts into it, and restores PATH, the working directory and the signal mask
 * before removing it.
 */
#include "platform/browser.h"
#include "platform/process.h"
#include "platform/systemd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace korvane;
using namespace std::chrono_literals;

TEST(Process, RunHiddenCollectsBothStreamsAndTheExit) {
    // One scenario: the script given to sh -c, the text expected from both streams, and the
    // expected error text, where an empty err means the run must report no error.
    struct Case {
        std::string script, text, err;
    } cases[] = {
        {"echo out; echo err >&2", "out\nerr\n", ""},
        {"echo half; exit 3", "half\n", "exit status 3"},
        {"read x || echo no-input", "no-input\n", ""},  // stdin is the null device
        {"kill -TERM $$", "", "signal: Terminated"},
        // A child left running with the pipe open is not waited for.
        {"sleep 5 & echo started", "started\n", ""},
    };
    // Every case must also end within 3 seconds, far below the 10 s limit, so "sleep 5 &" shows
    // RunHidden returns once the shell exits rather than when the background sleep releases the
    // pipe.
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        auto out = platform::RunHidden(base::Background(), "sh", {"-c", c.script}, 10s);
        EXPECT_EQ(out.text, c.text) << c.script;
        EXPECT_EQ(out.err.Text(), c.err) << c.script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.script;
    }
    // A name found nowhere on PATH gives the exec-style not-found error without running anything.
    auto missing = platform::RunHidden(base::Background(), "no-such-program-here", {}, 1s);
    EXPECT_EQ(missing.err.Text(), "exec: \"no-such-program-here\": executable file not found in $PATH");
}

TEST(Process, RunHiddenEndsAtTheLimitOrOnCancel) {
    auto start = std::chrono::steady_clock::now();
    // The 200 ms limit cuts the 30 s sleep short, yet output written before the limit ("begun") is
    // still returned.
    auto out = platform::RunHidden(base::Background(), "sh", {"-c", "echo begun; sleep 30"}, 200ms);
    EXPECT_TRUE(base::Is(out.err, base::DeadlineExceeded)) << out.err.Text();
    EXPECT_EQ(out.text, "begun\n");

    // Cancellation from another thread after 100 ms must end a run whose own limit is 10 s; start
    // is not reset, so the 3 s check below covers both runs.
    auto [ctx, cancel] = base::WithCancel(base::Background());
    std::jthread canceller([c = cancel] {
        std::this_thread::sleep_for(100ms);
        c();
    });
    out = platform::RunHidden(ctx, "sleep", {"30"}, 10s);
    EXPECT_TRUE(base::Is(out.err, base::Canceled)) << out.err.Text();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(Process, ElevatedThroughTheApprovalTool) {
    std::string tmpl = (fs::temp_directory_path() / "elevate-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    // The tool exits with its second argument ($2), so "0" and "5" pass through, while "decline"
    // and "refuse" make it exit 126 and 127.
    std::ofstream(dir / "tool") << "#!/bin/sh\ncase \"$2\" in decline) exit 126;; refuse) exit 127;; esac\nexit \"$2\"\n";
    fs::permissions(dir / "tool", fs::perms::owner_all);
    // Polls Exited every 5 ms until it reports true, then returns ExitCode; an error from starting
    // or from polling is returned unchanged.
    auto run = [&](std::string arg) -> base::Result<int> {
        auto p = platform::StartElevated("/bin/true", {arg}, (dir / "tool").string());
        if (!p) return p.error();
        for (;;) {
            auto done = (*p)->Exited();
            if (!done) return done.error();
            if (*done) return (*p)->ExitCode();
            std::this_thread::sleep_for(5ms);
        }
    };
    EXPECT_EQ(*run("0"), 0);
    EXPECT_EQ(*run("5"), 5);
    EXPECT_TRUE(base::Is(run("decline").error(), platform::ErrElevationDeclined));
    EXPECT_TRUE(base::Is(run("refuse").error(), platform::ErrElevationDeclined));
    // A tool path that does not exist must make StartElevated fail.
    auto none = platform::StartElevated("/bin/true", {}, (dir / "missing").string());
    EXPECT_FALSE(none);
    fs::remove_all(dir);

    // Executable must name this test binary itself, and LookPath must return a full path that ends
    // in "/sh".
    EXPECT_TRUE(platform::Executable()->ends_with("platform_test"));
    EXPECT_TRUE(platform::LookPath("sh")->ends_with("/sh"));
}

// The URL handler and detached programs start in a session of their own with the URL as one argument, the
// null device or the log as their output, and a clean signal mask even when the caller blocks signals.
TEST(Process, DetachedChildrenStartClean) {
    std::string tmpl = (fs::temp_directory_path() / "detach-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    const fs::path report = dir / "report";
    // The fake handler writes one line with its argument count, first argument and the SigBlk line
    // of /proc/self/status, then its session id and its own pid. It writes to a .tmp file and
    // renames it, so waitFor never sees a half-written report. "to-the-log" goes to its stdout.
    std::ofstream(dir / "xdg-open") << "#!/bin/sh\n{ printf '%s|' \"$#\" \"$1\"; grep SigBlk /proc/self/status; "
                                       "ps -o sid= -p $$ | tr -d ' '; echo $$; } > " << report.string() << ".tmp\n"
                                       "echo to-the-log\nmv " << report.string() << ".tmp " << report.string() << "\n";
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    // Polls for the file every 5 ms for up to 5 s.
    auto waitFor = [&](const fs::path& f) {
        for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
            if (fs::exists(f)) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    auto lines = [&] {
        std::ifstream in(report);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    };
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // Putting the directory first on PATH makes the script named xdg-open the URL handler that
    // OpenURL finds.
    setenv("PATH", (dir.string() + ":" + path).c_str(), 1);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    // Blocking SIGTERM here shows that the child's mask is emptied rather than inherited; the old
    // mask is put back below.
    pthread_sigmask(SIG_BLOCK, &block, &old);

    // Spaces, quotes, '&' and "$(…)" must reach the handler as one unchanged argument, which holds
    // only if no shell reads the URL; a false (empty) error means OpenURL succeeded.
    const std::string url = "https://example.com/a b?c=1&d='x';$(true)";
    ASSERT_FALSE(platform::OpenURL(url));
    ASSERT_TRUE(waitFor(report));
    auto got = lines();
    ASSERT_EQ(got.size(), 3u);
    // "1|" means exactly one argument, and an all-zero SigBlk means no signal is blocked.
    EXPECT_EQ(got[0], "1|" + url + "|SigBlk:\t0000000000000000");
    // The session id equals the pid only when the child leads a session of its own.
    EXPECT_EQ(got[1], got[2]) << "a session of its own";
    // The report is removed so that the next waitFor waits for the new run.
    fs::remove(report);

    const fs::path log = dir / "log";
    ASSERT_FALSE(platform::StartDetached((dir / "xdg-open").string(), {"x"}, log.string()));
    ASSERT_TRUE(waitFor(report));
    got = lines();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], "1|x|SigBlk:\t0000000000000000");
    EXPECT_EQ(got[1], got[2]);
    // Waits up to 100 × 5 ms for the child's stdout to reach the log.
    for (int i = 0; i < 100 && fs::file_size(log) == 0; ++i) std::this_thread::sleep_for(5ms);
    std::ifstream logIn(log);
    std::string logged;
    std::getline(logIn, logged);
    EXPECT_EQ(logged, "to-the-log");

    // A missing absolute program fails at once, with the system's reason in the exec error.
    EXPECT_EQ(platform::StartDetached((dir / "missing").string(), {}, log.string()).Text(),
              "exec: \"" + (dir / "missing").string() + "\": No such file or directory");
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    setenv("PATH", path.c_str(), 1);
    fs::remove_all(dir);
}

// A program lying in the working directory (a downloads folder, a shared checkout) is never the one started
// by name, whatever PATH says: not korvaned, not the approval tool, not systemctl, not the URL handler.
TEST(Process, TheWorkingDirectoryIsNeverSearched) {
    std::string tmpl = (fs::temp_directory_path() / "lookpath-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    fs::create_directory(dir / "bin");
    // Each fake program sits both in the directory that becomes the working directory and in its
    // "bin"; running any of them creates "ran", and printing LoadState=loaded makes a systemctl
    // query look successful.
    for (const char* name : {"korvaned", "pkexec", "systemctl", "xdg-open"}) {
        for (const fs::path& where : {dir, dir / "bin"}) {
            std::ofstream(where / name) << "#!/bin/sh\ntouch " << (dir / "ran").string() << "\necho LoadState=loaded\n";
            fs::permissions(where / name, fs::perms::owner_all);
        }
    }
    const fs::path cwd = fs::current_path();
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    fs::current_path(dir);
    // Every PATH here has only empty, relative or missing entries; an empty entry, "." or "bin"
    // would resolve inside the working directory.
    for (std::string hostile : {"/nonexistent:", ":/nonexistent", "/nonexistent::/also-not", "", "bin", "./bin:."}) {
        setenv("PATH", hostile.c_str(), 1);
        for (const char* name : {"korvaned", "pkexec", "systemctl", "xdg-open"}) {
            auto found = platform::LookPath(name);
            EXPECT_FALSE(found) << "PATH=" << hostile << " found " << *found;
        }
        EXPECT_FALSE(platform::HaveSystemctl()) << "PATH=" << hostile;
        auto show = platform::SystemctlShow("korvaned.service", "LoadState");
        EXPECT_FALSE(show) << "PATH=" << hostile << " ran " << *show;
        // OpenURL must return an error, because no handler may be found.
        EXPECT_TRUE(platform::OpenURL("https://example.com/"))
            << "PATH=" << hostile << ": the URL handler must not be found";
        auto elevated = platform::StartElevated("korvaned", {"install", "--start"});
        EXPECT_FALSE(elevated) << "PATH=" << hostile;
        auto hidden = platform::RunHidden(base::Background(), "korvaned", {}, 5s);
        EXPECT_EQ(hidden.err.Text(), "exec: \"korvaned\": executable file not found in $PATH");
    }
    // An absolute entry is searched as always.
    setenv("PATH", (dir / "bin").c_str(), 1);
    // An absolute PATH entry is searched and yields the full path.
    EXPECT_EQ(*platform::LookPath("korvaned"), (dir / "bin" / "korvaned").string());
    setenv("PATH", path.c_str(), 1);
    fs::current_path(cwd);
    // The file created by any fake program catches a run by any of the calls above, even one whose
    // result looked correct.
    EXPECT_FALSE(fs::exists(dir / "ran")) << "a program of the working directory ran";
    fs::remove_all(dir);
}
