// The setup commands a supervisor runs, through a program named korvaned (a link to the simulator).
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status;
    std::string output;
};

// Runs `program args` with KORVANE_ROOT=root, capturing standard output and error together.
Ran run(const std::string& root, const std::string& program, const std::string& args) {
    std::string cmd = "KORVANE_ROOT='" + root + "' '" + program + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return {-1, "popen failed"};
    std::string out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof(buf), p)) out.append(buf, n);
    int st = ::pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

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
    run(root, link, "service stop");
    fs::remove_all(root);
}

}  // namespace
}  // namespace korvane
