/*
 * Tests the process-level entry points against the real environment and file system. They cover
 * how KORVANE_ROOT changes the candidate count, how state names are joined, and how directories
 * are created with owner-only modes and errors are reported.
 */
#include "paths/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korvane::paths {
namespace {

namespace fs = std::filesystem;

// The process-level functions read the live environment on every call.
TEST(Layout, ReadsTheEnvironmentEachTime) {
    ::unsetenv("KORVANE_ROOT");
    ::unsetenv("KORVANE_ENDPOINT");
    // Both variables are cleared first, so discovery falls back to the system and user pair.
    EXPECT_EQ(Candidates().size(), 2u);
    ::setenv("KORVANE_ROOT", "/tmp/k", 1);
    auto list = Candidates();
    ::unsetenv("KORVANE_ROOT");
    ASSERT_EQ(list.size(), 1u);
    // The root's run directory plus korvaned.sock, behind the unix: prefix.
    EXPECT_EQ(list[0].Endpoint, "unix:/tmp/k/run/korvaned.sock");
    EXPECT_EQ(Candidates().size(), 2u);
    EXPECT_EQ(Default().Source, Privileged() ? "system" : "user");
}

TEST(Layout, StateJoinsInsideTheStateDir) {
    Layout l;
    l.StateDir = "/var/lib/korvane";
    EXPECT_EQ(l.State("ipc.token"), "/var/lib/korvane/ipc.token");
}

TEST(Layout, EnsureDirsCreatesFourDirsWithPrivateStateAndRuntime) {
    fs::path root = fs::temp_directory_path() / ("paths-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // LogDir lies inside StateDir. The state directory is created and restricted first, and logs
    // is then created below it with its default mode.
    Layout l{(root / "etc/config.yaml").string(), (root / "state").string(), (root / "state/logs").string(),
             (root / "run/k").string(), "", "override"};
    ASSERT_FALSE(l.EnsureDirs());
    ASSERT_FALSE(l.EnsureDirs()) << "existing directories are fine";
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_TRUE(fs::is_directory(root / "etc"));
    EXPECT_EQ(mode(root / "state"), fs::perms::owner_all);
    EXPECT_EQ(mode(root / "run/k"), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_directory(root / "state/logs"));

    // A path that cannot become a directory is reported.
    Layout bad = l;
    // A regular file at etc/config.yaml means nothing below it can be created, so the log step
    // fails and names its path.
    bad.LogDir = (root / "etc/config.yaml/logs").string();
    std::ofstream(root / "etc/config.yaml") << "x";
    auto err = bad.EnsureDirs();
    EXPECT_TRUE(err);
    EXPECT_NE(err.Text().find("config.yaml/logs"), std::string::npos) << err.Text();
    fs::remove_all(root);
}

}  // namespace
}  // namespace korvane::paths
