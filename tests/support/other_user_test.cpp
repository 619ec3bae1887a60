// A build inside a private folder (a clone under a directory of mode 0700) is out of reach of another user:
// what a child runs as that user must be a reachable copy.
#include "support/other_user.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace korvane::testsupport {
namespace {

namespace fs = std::filesystem;

TEST(OtherUser, RunsACopyOfAProgramFromAPrivateFolder) {
    if (auto why = CannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
    char tmpl[] = "/tmp/korvane-private-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const fs::path dir = tmpl;  // mode 0700, like the parent folder of such a clone
    fs::create_directories(dir / "clone/build/bin");
    const fs::path program = dir / "clone/build/bin/sh";
    fs::copy_file("/bin/sh", program);

    // Run directly, the program is out of reach.
    auto direct = ForkAs(kNobody, [&] {
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        return 127;
    });
    ASSERT_TRUE(direct) << direct.error().Text();
    EXPECT_EQ(WaitChild(*direct, std::chrono::seconds(10)), 127);

    std::string copyDir;
    {
        auto run = RunAs(kNobody, program.string(), {"-c", "id -u; pwd; dirname \"$0\""}, {"PATH=/usr/bin:/bin"});
        ASSERT_TRUE(run) << run.error().Text();
        EXPECT_EQ(run->status, 0) << run->output;
        ASSERT_TRUE(run->output.starts_with("65534\n/\n/tmp/korvane-run-")) << run->output;
        copyDir = run->output.substr(run->output.rfind("\n/tmp/") + 1);
        copyDir.pop_back();
    }
    EXPECT_FALSE(fs::exists(copyDir)) << "the copy is removed afterwards";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvane::testsupport
