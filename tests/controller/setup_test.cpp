// The whole way from nothing to a live link: no service answers, so the supervisor finds the service program
// beside the application (a korvaned link to the development service), reads its state, installs and starts
// it through a stand-in approval tool, and waits until it answers.
#include "harness.h"

#include "platform/process.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace korvane::controllertest {
namespace {

TEST(ControllerSetup, InstallsAndStartsTheServiceThenLinks) {
    std::string tmpl = (fs::temp_directory_path() / "setup-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    fs::path root = dir / "root", app = dir / "app";
    fs::create_directories(app);
    // Discovery looks only at this root; the service started below inherits it.
    setenv("KORVANE_ROOT", root.c_str(), 1);
    fs::create_symlink(fs::path(getenv("KORVANE_BIN")) / "korvaned-sim", app / "korvaned");
    std::ofstream(app / "approve") << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/approved\"\nexec \"$@\"\n";
    fs::permissions(app / "approve", fs::perms::owner_all);

    std::vector<std::string> details;
    {
        auto sup = std::make_shared<gui::supervisor::Supervisor>(
            "", gui::supervisor::SystemHost((app / "approve").string(), (app / "korvane-gui").string()));
        Harness h("", {}, sup);
        std::mutex m;
        auto remove = h.c->AddWindow([&] {
            auto detail = h.c->State().LinkDetail;
            std::lock_guard lock(m);
            if (details.empty() || details.back() != detail) details.push_back(detail);
        });
        h.Start();
        EXPECT_TRUE(h.Until([](const auto& s) { return s.Route() == gui::app::Route::RouteOnboarding; }, 30s))
            << h.State().LinkDetail;
        remove();
        EXPECT_EQ(h.State().Endpoint, "unix:" + (root / "run" / "korvaned.sock").string());
    }
    std::ifstream approved(app / "approved");
    std::string line;
    std::getline(approved, line);
    EXPECT_EQ(line, (app / "korvaned").string() + " install --start");
    EXPECT_NE(std::find(details.begin(), details.end(),
                        "Setting up the Korvane background service. Approve the prompt to continue."),
              details.end());
    EXPECT_NE(std::find(details.begin(), details.end(), "Connecting to the Korvane background service…"), details.end());

    auto stopped = platform::RunHidden(base::Background(), (app / "korvaned").string(), {"service", "stop"}, 15s);
    EXPECT_FALSE(stopped.err) << stopped.text;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvane::controllertest
