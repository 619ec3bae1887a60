// The supervisor on Windows with the real machinery: korvaned.exe found beside the application, its state
// read from `service status` run hidden, the setup command started through the shell's "runas" verb (under
// Wine the program simply runs), and the wait for the endpoint. korvaned-sim.exe plays korvaned.exe, with
// its layout in a root of the test's own (KORVANE_ROOT, inherited by everything it starts).
#include "gui/supervisor/supervisor.h"
#include "gui/supervisor/testing.h"

#include "platform/env.h"
#include "platform/path.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korvane::gui::supervisor {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Phases = std::vector<std::string>;

Phases ensure(Supervisor& s, base::Result<discover::Found>& result) {
    Phases phases;
    result = s.Ensure(base::Background(), [&](std::string_view phase, std::string_view, const base::Error&) {
        phases.emplace_back(phase);
    });
    return phases;
}

TEST(SupervisorWindows, InstallsThenStartsTheServiceBesideTheApplication) {
    const char* bin = std::getenv("KORVANE_BIN");
    ASSERT_NE(bin, nullptr);
    const fs::path app = fs::temp_directory_path() / ("korvane-app-" + std::to_string(platform::ProcessID()));
    fs::create_directories(app / "root");
    fs::copy_file(platform::FilePath(std::string(bin) + "/korvaned-sim.exe"), app / "korvaned.exe");
    platform::Setenv("KORVANE_ROOT", platform::PathText(app / "root"));
    platform::Setenv("KORVANE_ENDPOINT", "");
    const std::string daemon = platform::PathText(app / "korvaned.exe");

    Supervisor s("", SystemHost("", platform::PathText(app / "korvane-gui.exe")));
    EXPECT_EQ(*SupervisorTesting::daemonBinary(s), daemon);

    base::Result<discover::Found> found = base::New("not run");
    EXPECT_EQ(ensure(s, found), (Phases{"searching", "installing", "waiting"}));
    ASSERT_TRUE(found) << found.error().Text();

    // Stopped: started again through approval.
    auto stop = platform::RunHidden(base::Background(), daemon, {"service", "stop"}, 20s);
    ASSERT_FALSE(stop.err) << stop.err.Text() << stop.text;
    EXPECT_EQ(ensure(s, found), (Phases{"searching", "starting", "waiting"}));
    EXPECT_TRUE(found) << found.error().Text();

    platform::RunHidden(base::Background(), daemon, {"service", "stop"}, 20s);
    std::error_code ec;
    fs::remove_all(app, ec);
}

}  // namespace
}  // namespace korvane::gui::supervisor
