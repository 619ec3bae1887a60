// The Win32 side of the platform seam, run under Wine in CI. What Wine cannot show (a declined
// administrator prompt, a pipe that refuses this user) is covered through the seam's stand-ins elsewhere.
#include "platform/env.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/privatedir.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/texts.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

TEST(WindowsEnv, NonAsciiValuesRoundTripThroughTheSystem) {
    const std::string value = "C:\\Users\\J\xC3\xBCrgen \xE6\x97\xA5\xF0\x9F\x94\x92";
    Setenv("KORVANE_TEST_VALUE", value);
    EXPECT_EQ(Getenv("KORVANE_TEST_VALUE"), value);
    EXPECT_EQ(ProcessEnv()("KORVANE_TEST_VALUE"), value);
    EXPECT_EQ(Getenv("KORVANE_TEST_UNSET_VARIABLE"), "");
}

TEST(WindowsPaths, NonAsciiFileNamesAreKeptAsUTF8) {
    const auto dir = std::filesystem::temp_directory_path() / L"korvane-\u00FC\u65E5";
    std::filesystem::create_directories(dir);
    const std::string text = PathText(dir / L"token.txt");
    EXPECT_NE(text.find("korvane-\xC3\xBC\xE6\x97\xA5"), std::string::npos) << text;
    { std::ofstream(FilePath(text)) << "x"; }
    EXPECT_TRUE(std::filesystem::exists(dir / L"token.txt"));
    std::filesystem::remove_all(dir);
}

TEST(WindowsFiles, LogsAppendAndPrivateDirectoriesAreMade) {
    const auto dir = std::filesystem::temp_directory_path() / L"korvane-\u00FCfiles";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string run = PathText(dir / L"run"), log = PathText(dir / L"k\u00F6rvaned.log");
    EXPECT_FALSE(EnsurePrivateDir(run));
    EXPECT_TRUE(std::filesystem::is_directory(dir / L"run"));
    EXPECT_FALSE(EnsurePrivateDir(run)) << "an existing directory is fine";
    EXPECT_FALSE(AppendPrivateLog(log, "one\n"));
    EXPECT_FALSE(AppendPrivateLog(log, "two\n"));
    EXPECT_EQ(*ReadWholeFile(log), "one\ntwo\n");
    auto err = EnsurePrivateDir(log);
    EXPECT_TRUE(base::Is(err, ErrUnsafeDir)) << err.Text();
    EXPECT_EQ(err.Text(), "unsafe directory " + log + ": it is not a directory");
    EXPECT_TRUE(base::Is(ReadWholeFile(PathText(dir / L"none")).error(), ErrNotExist));
    std::filesystem::remove_all(dir);
}

TEST(WindowsUser, IdentityAndTexts) {
    UserIdentity u = CurrentUser();
    EXPECT_TRUE(u.sid.starts_with("S-1-5-")) << u.sid;
    EXPECT_EQ(u.uid, 0u);
    EXPECT_EQ(Platform(), "windows/amd64");
    EXPECT_EQ(DaemonProgram(), "korvaned.exe");
    EXPECT_EQ(StartFromServices(), "Start it from Services.");
}

TEST(WindowsTerminal, PipesAreNotTerminals) {
    // ctest collects output through pipes: no console, so no colour, no width and the plain glyphs.
    EXPECT_FALSE(IsTerminal(1));
    EXPECT_EQ(TerminalWidth(1), 0);
    EXPECT_TRUE(UnicodeOK([](std::string_view n) { return n == "WT_SESSION" ? std::string("1") : std::string(); }));
    EXPECT_FALSE(UnicodeOK([](std::string_view) { return std::string(); }));
}

TEST(WindowsProcess, FindsProgramsAndRunsThemHidden) {
    auto self = Executable();
    ASSERT_TRUE(self) << self.error().Text();
    EXPECT_TRUE(self->ends_with("platform_test.exe")) << *self;

    auto cmd = LookPath("cmd");  // found through PATHEXT
    ASSERT_TRUE(cmd) << cmd.error().Text();
    EXPECT_TRUE(cmd->ends_with(".exe")) << *cmd;
    auto missing = LookPath("korvaned-nowhere.exe");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().Text(), "exec: \"korvaned-nowhere.exe\": executable file not found in %PATH%");

    // The child's arguments arrive as given, quotes and spaces included; its exit status is reported.
    auto out = RunHidden(base::Background(), "cmd", {"/c", "echo", "a b", "&", "exit", "3"}, 10s);
    EXPECT_NE(out.text.find("\"a b\""), std::string::npos) << out.text;
    EXPECT_EQ(out.err.Text(), "exit status 3");

    auto ok = RunHidden(base::Background(), *cmd, {"/c", "exit", "0"}, 10s);
    EXPECT_FALSE(ok.err) << ok.err.Text();

    auto none = RunHidden(base::Background(), "C:\\nowhere\\korvaned.exe", {}, 10s);
    EXPECT_TRUE(none.err.Text().starts_with("exec: \"C:\\\\nowhere\\\\korvaned.exe\": ")) << none.err.Text();
}

// A program left in the working directory is never found by name, whatever PATH says.
TEST(WindowsProcess, RelativePathEntriesAreNotSearched) {
    auto cmd = LookPath("cmd");
    ASSERT_TRUE(cmd) << cmd.error().Text();
    const auto dir = std::filesystem::temp_directory_path() / L"korvane-lookpath";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / L"bin");
    std::filesystem::copy_file(FilePath(*cmd), dir / L"korvaned.exe");
    std::filesystem::copy_file(FilePath(*cmd), dir / L"bin" / L"korvaned.exe");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::string path = Getenv("PATH");
    for (const char* hostile : {";", ".", ".;bin", "bin\\", "bin;;"}) {
        Setenv("PATH", hostile);
        auto found = LookPath("korvaned");
        EXPECT_FALSE(found) << "PATH=" << hostile << " found " << *found;
    }
    Setenv("PATH", PathText(dir / L"bin"));
    auto found = LookPath("korvaned");
    EXPECT_TRUE(found && found->ends_with("bin\\korvaned.exe")) << (found ? *found : found.error().Text());
    Setenv("PATH", path);
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST(WindowsProcess, TimeLimitEndsTheChild) {
    // ping waits a second between echoes to the loopback address: long enough to be cut short.
    auto start = std::chrono::steady_clock::now();
    auto out = RunHidden(base::Background(), "ping", {"-n", "30", "127.0.0.1"}, 300ms);
    EXPECT_TRUE(base::Is(out.err, base::DeadlineExceeded)) << out.err.Text();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(WindowsProcess, ElevationRunsTheProgramAndReportsItsExitCode) {
    // Wine processes are already elevated, so "runas" starts the program without a prompt. The declined
    // prompt cannot happen here; the supervisor's tests cover it through their stand-in.
    auto cmd = LookPath("cmd");
    ASSERT_TRUE(cmd);
    auto p = StartElevated(*cmd, {"/c", "exit", "5"});
    ASSERT_TRUE(p) << p.error().Text();
    ASSERT_TRUE(*p) << "no process handle came back";
    for (int i = 0; i < 1000; ++i) {
        auto done = (*p)->Exited();
        ASSERT_TRUE(done) << done.error().Text();
        if (*done) break;
        std::this_thread::sleep_for(10ms);
    }
    auto code = (*p)->ExitCode();
    ASSERT_TRUE(code) << code.error().Text();
    EXPECT_EQ(*code, 5);
}

}  // namespace
}  // namespace korvane::platform
