/*
 * Tests the service back ends through their injected seams: the command tables, back-end choice
 * over fake scm openers, systemd state taken from fake `systemctl show` output and unit-file
 * lookups, and the show parser. With these fakes the Windows and systemd logic run on any build.
 * Only LogsIgnoreOverrides asks this platform's real back ends.
 */
#include "service/provider.h"
#include "service/scm.h"
#include "service/systemd.h"
#include "paths/layout.h"
#include "paths/rules.h"
#include "platform/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvane::service {
namespace {

TEST(Commands, Tables) {
    struct Case {
        std::string_view op, scm, systemd;
    };
    // The last two rows check that an unknown op and the empty op both give the empty text from
    // both tables.
    const Case cases[] = {
        {"start", "Start-Service korvaned", "sudo systemctl start korvaned"},
        {"stop", "Stop-Service korvaned", "sudo systemctl stop korvaned"},
        {"restart", "Restart-Service korvaned", "sudo systemctl restart korvaned"},
        {"status", "Get-Service korvaned", "systemctl status korvaned"},
        {"logs", R"(Get-Content -Wait C:\ProgramData\Korvane\logs\korvaned.log)",
         "tail -f /var/log/korvane/korvaned.log"},
        {"reload", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Each table joins the log directory with its own path rules: a backslash for scm and a
        // slash for systemd.
        EXPECT_EQ(scmCommand(c.op, R"(C:\ProgramData\Korvane\logs)"), c.scm) << c.op;
        EXPECT_EQ(systemdCommand(c.op, "/var/log/korvane"), c.systemd) << c.op;
    }
}

// The logs hint names where the installed service writes, never an overridden log directory.
TEST(Commands, LogsIgnoreOverrides) {
    // The overrides are set before candidates() builds the back ends and cleared right after, so
    // the test checks the log directory captured at construction.
    platform::Setenv("KORVANE_LOG_DIR", "/tmp/elsewhere");
    platform::Setenv("KORVANE_ROOT", "/tmp/dev");
    auto c = candidates();
    platform::Setenv("KORVANE_LOG_DIR", "");
    platform::Setenv("KORVANE_ROOT", "");
    // This platform's backEnds() list is expected to hold exactly one back end.
    ASSERT_EQ(c.all.size(), 1u);
    const bool windows = paths::NativeRules() == paths::Rules::Windows;
    EXPECT_EQ(c.all[0]->command("logs"), windows ? "Get-Content -Wait " + paths::System().LogDir + "\\korvaned.log"
                                                 : "tail -f /var/log/korvane/korvaned.log");
}

// An empty error makes the fake opener succeed, which scmProvider counts as installed; any error
// counts as not installed.
std::shared_ptr<provider> scmWith(base::Error openErr) {
    return std::make_shared<scmProvider>([openErr] { return openErr; }, R"(C:\ProgramData\Korvane\logs)");
}

TEST(Hint, ScmInstalledOrNot) {
    auto installed = scmWith({});
    auto missing = scmWith(base::New("the Korvane service is not installed"));
    auto denied = scmWith(base::New("connect to the service manager: Access is denied"));

    EXPECT_EQ(hintFrom({installed, {installed}}, "start"), "Start-Service korvaned");
    // With no found back end, resolve falls back to the only entry, whose installed() is false, so
    // the hint is empty. A denied connection gives the same result.
    EXPECT_EQ(hintFrom({nullptr, {missing}}, "start"), "");
    EXPECT_EQ(hintFrom({nullptr, {denied}}, "status"), "");
    // An empty list makes resolve fail, and hintFrom turns that failure into the empty text.
    EXPECT_EQ(hintFrom({nullptr, {}}, "start"), "");

    auto none = resolve(Candidates{});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().Text(), "no supported service manager was found on this system");
    EXPECT_EQ(*resolve({installed, {missing, installed}}), installed) << "the installed back end wins";
    EXPECT_EQ(*resolve({nullptr, {missing, installed}}), missing) << "else the first";

    EXPECT_EQ(missing->describe()->Info.Status, "not-installed");
    EXPECT_TRUE(base::Is(installed->start(), ErrReadOnly));
}

// A fake systemd: what `systemctl show` prints (or its failure) and whether a unit file exists.
systemdQueries fakeSystemd(base::Result<std::string> show, std::string unitFile) {
    return systemdQueries{
        .available = [] { return true; },
        .show = [show](std::string_view) { return show; },
        .unitFile = [unitFile] { return unitFile; },
    };
}

TEST(Systemd, InstalledAndDescribed) {
    const std::string unitPath = "/lib/systemd/system/korvaned.service";
    struct Case {
        const char* name;
        base::Result<std::string> show;
        std::string unitFile;
        bool installed;
        Status status;
        int pid;
    };
    const Case cases[] = {
        {"running",
         std::string("LoadState=loaded\nActiveState=active\nSubState=running\nMainPID=4242\nUnitFileState=enabled\n"
                     "FragmentPath=" +
                     unitPath + "\n"),
         "", true, "running", 4242},
        {"stopped", std::string("LoadState=loaded\nActiveState=inactive\nSubState=dead\nMainPID=0\n"), "", true,
         "stopped", 0},
        {"unknown to systemd", std::string("LoadState=not-found\nActiveState=inactive\n"), "", false,
         "not-installed", 0},
        {"systemd not running, unit file present", base::Result<std::string>(base::New("systemctl: exit status 1")),
         unitPath, true, "unknown", 0},
        {"systemd not running, no unit file", base::Result<std::string>(base::New("systemctl: exit status 1")), "",
         false, "not-installed", 0},
    };
    // The two cases where show fails differ only in the unit file. With a unit file, installed is
    // true and describe reports unknown, because path() falls back to that file. Without one, the
    // service is not installed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        systemdProvider p(fakeSystemd(c.show, c.unitFile), "/var/log/korvane");
        EXPECT_EQ(p.installed(), c.installed);
        auto r = p.describe();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Info.Status, c.status);
        EXPECT_EQ(r->Info.PID, c.pid);
        // The provider is copied into a shared_ptr along with its queries, so hintFrom sees the
        // same fakes as p.
        auto sp = std::make_shared<systemdProvider>(p);
        EXPECT_EQ(hintFrom({nullptr, {sp}}, "start"), c.installed ? "sudo systemctl start korvaned" : "");
    }
}

TEST(Systemd, ParseShow) {
    // "=x" has an empty name and "noequals" has no separator, so both are dropped. The '\r' is
    // trimmed off C's value, and only the first '=' splits, giving "a=b".
    auto m = parseShow("A=1\nB=\n=x\nnoequals\nC=a=b\r\n");
    EXPECT_EQ(m.size(), 3u);
    EXPECT_EQ(m["A"], "1");
    EXPECT_EQ(m["B"], "");
    EXPECT_EQ(m["C"], "a=b");
}

}  // namespace
}  // namespace korvane::service
