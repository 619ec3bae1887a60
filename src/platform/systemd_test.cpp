/*
 * Tests the order of the unit-file search on two temporary directories. It also runs SystemctlShow
 * against a shell script named systemctl that is put first on PATH, with each case choosing the
 * script's output, exit status or hang.
 */
#include "platform/systemd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korvane::platform {
namespace {

TEST(Systemd, FindUnitFileInPrecedenceOrder) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that happen at the same time from sharing a
    // directory.
    fs::path root = fs::temp_directory_path() / ("units-" + std::to_string(::getpid()));
    fs::create_directories(root / "etc");
    fs::create_directories(root / "lib");
    std::vector<std::string> dirs = {(root / "etc").string(), (root / "lib").string()};
    // Before either file exists, the search gives the empty text.
    EXPECT_EQ(FindUnitFile("korvaned.service", dirs), "");
    std::ofstream(root / "lib/korvaned.service") << "[Unit]\n";
    EXPECT_EQ(FindUnitFile("korvaned.service", dirs), (root / "lib/korvaned.service").string());
    std::ofstream(root / "etc/korvaned.service") << "[Unit]\n";
    // Once both directories hold the file, the one listed first wins, in line with the precedence
    // order of SystemUnitDirs.
    EXPECT_EQ(FindUnitFile("korvaned.service", dirs), (root / "etc/korvaned.service").string());
    fs::remove_all(root);
}

// systemctl as a stand-in on PATH: its arguments arrive as given, and a failure, a hang or a silent exit
// each end the query the way the header says.
TEST(Systemd, ShowRunsSystemctlWithATimeLimit) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("systemctl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // The script's directory comes first, so it is found before any installed systemctl. /usr/bin
    // and /bin stay, so that sh, printf and sleep still resolve. The old PATH is put back at the
    // end of the test.
    setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
    // The unit name holds ";" and "$(x)". The first case expects them back word for word, which
    // shows they arrived as one argument with no shell expanding them. The third case sleeps 30
    // seconds, well past the two-second limit.
    struct Case {
        std::string script, out, err;
    } cases[] = {
        {R"(printf 'LoadState=loaded\nargs=%s|%s|%s|%s\n' "$@")",
         "LoadState=loaded\nargs=show|--property=LoadState|--|k;$(x).service\n", ""},
        {"exit 3", "", "systemctl: exit status 3"},
        {"exec sleep 30", "", "systemctl: timed out"},
    };
    for (const auto& c : cases) {
        // The script is rewritten for each case, and owner_all makes it executable.
        std::ofstream(dir / "systemctl") << "#!/bin/sh\n" << c.script << "\n";
        fs::permissions(dir / "systemctl", fs::perms::owner_all);
        auto start = std::chrono::steady_clock::now();
        auto out = SystemctlShow("k;$(x).service", "LoadState");
        // Ten seconds leaves room for the two-second timeout but still fails if the 30-second
        // sleep were waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.script;
        if (c.err.empty()) {
            ASSERT_TRUE(out) << out.error().Text();
            EXPECT_EQ(*out, c.out);
        } else {
            ASSERT_FALSE(out) << c.script;
            EXPECT_EQ(out.error().Text(), c.err);
        }
    }
    setenv("PATH", path.c_str(), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvane::platform
