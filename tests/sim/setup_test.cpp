// The setup commands a supervisor runs, through a program named korvaned (a link to the simulator).
#include "support/sim_process.h"

#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ranges>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The outcome of one command: its exit status and what it wrote to standard output and error.
struct Ran {
    int status;
    std::string output;
};

// Runs `program args` (split at blanks) with KORVANE_ROOT=root, capturing standard output and error together.
Ran run(const std::string& root, const std::string& program, std::string_view args) {
    ::setenv("KORVANE_ROOT", root.c_str(), 1);
    std::vector<std::string> argv;
    // Splits at every single blank, so "install --start --connect-delay 10ms" becomes the four
    // words install, --start, --connect-delay and 10ms; two blanks in a row would give an empty
    // word.
    for (auto word : std::views::split(args, ' ')) argv.emplace_back(word.begin(), word.end());
    auto out = platform::RunHidden(base::Background(), program, argv, 30s);
    ::unsetenv("KORVANE_ROOT");
    int status = 0;
    // Status stays 0 when there is no error; otherwise it comes from an error text of the form
    // "exit status N" (for example 1 for "exit status 1"), and any other error text gives -1.
    if (out.err && std::sscanf(out.err.Text().c_str(), "exit status %d", &status) != 1) status = -1;
    return {status, out.text};
}

// The simulator is reached through a symlink named korvaned under root/bin, not through its own
// binary path.
TEST(SimSetup, InstallStartStatusStopThroughAKorvanedLink) {
    char tmpl[] = "/tmp/korvane-setup-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    std::string root = tmpl;
    std::string link = root + "/bin/korvaned";
    fs::create_directories(root + "/bin");
    fs::create_symlink(testsupport::SimProcess::Binary(), link);

    struct Step {
        const char* args;
        int status;
        const char* says;
    };
    // The steps run in order and each depends on the state the one before it left: start before
    // install fails with status 1, and status after uninstall is back to "not installed".
    for (const auto& s : std::vector<Step>{
             {"service status", 0, "not installed"},
             {"service start", 1, "not installed"},
             {"install --start --connect-delay 10ms", 0, "started"},
             {"service status", 0, "running"},
             {"service stop", 0, "stopped"},
             {"service status", 0, "stopped"},
             {"service start", 0, "started"},
             {"service status", 0, "running"},
             {"uninstall", 0, "uninstalled"},
             {"service status", 0, "not installed"},
         }) {
        Ran r = run(root, link, s.args);
        EXPECT_EQ(r.status, s.status) << s.args << ": " << r.output;
        EXPECT_NE(r.output.find(s.says), std::string::npos) << s.args << ": " << r.output;
    }
    // EXPECT does not stop the loop, so a failed step may leave the service running; it is stopped
    // before its root is removed.
    run(root, link, "service stop");
    fs::remove_all(root);
}

}  // namespace
}  // namespace korvane
