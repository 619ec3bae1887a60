// korvane-gui with a notification area: the real program against korvaned-sim on a virtual X server, with
// a stand-in panel on a private session bus reading its icon and clicking it.
#include "gallery/display.h"

#include "gui/theme/theme.h"
#include "kvctl/run.h"
#include "support/eventually.h"
#include "support/notification_area.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <thread>

namespace korvane::guitest {
namespace {

using namespace std::chrono_literals;
using kvctltest::Process;
using nlohmann::json;

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = 30s) {
    return testsupport::Eventually(check, limit);
}

std::string guiBinary() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : "build/bin") + "/korvane-gui";
}

class GuiTray : public ::testing::Test {
protected:
    void SetUp() override {
        auto sim = testsupport::SimProcess::Start({"--signed-in", "--connect-delay", "200ms"});
        ASSERT_TRUE(sim) << sim.error().Text();
        sim_ = std::move(*sim);
        auto display = shottest::Display::Start(1, 1400, 1000);
        ASSERT_TRUE(display) << display.error().Text();
        x_ = std::move(*display);
        auto area = testsupport::NotificationArea::Start();
        ASSERT_TRUE(area) << area.error().Text();
        area_ = std::move(*area);
    }

    std::unique_ptr<Process> start() const {
        kvctltest::Options o{.env = sim_->ClientEnv(), .program = guiBinary()};
        o.env["DISPLAY"] = x_->Name();
        o.env["DBUS_SESSION_BUS_ADDRESS"] = area_->Address();
        // The GPU driver the window loads is unloaded at exit, leaving allocations no stack can name.
        o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
        return std::make_unique<Process>(std::vector<std::string>{}, o);
    }
    bool windowShown() const { return x_->Find("Korvane", 1s).has_value(); }
    bool windowGone() const {
        return x_->Sh("xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null").out.empty();
    }
    json props() { return area_->Ask("props"); }
    json propsUntil(const std::function<bool(const json&)>& check) { return area_->AskUntil("props", check, 30s); }

    std::unique_ptr<testsupport::SimProcess> sim_;
    std::unique_ptr<shottest::Display> x_;
    std::unique_ptr<testsupport::NotificationArea> area_;
};

const json accent = json::array({255, gui::theme::Accent.R, gui::theme::Accent.G, gui::theme::Accent.B});

TEST_F(GuiTray, HidesToTheIconAndComesBack) {
    auto gui = start();
    ASSERT_TRUE(x_->Find("Korvane", 30s)) << "no window";
    json p = propsUntil([](const json& j) { return j.value("tip", "") == "Korvane \u2014 Not connected"; });
    ASSERT_EQ(p.value("tip", ""), "Korvane \u2014 Not connected") << p.dump();
    EXPECT_NE(p["pixel"], accent);

    // Connected through the service: the tooltip names the country and the icon gains its dot.
    auto st = sim_->Client().Connect(base::Background(), {.Country = "DE"});
    ASSERT_TRUE(st) << st.error().Text();
    p = propsUntil([](const json& j) { return j.value("tip", "") == "Korvane \u2014 Protected \u00B7 Germany"; });
    EXPECT_EQ(p.value("tip", ""), "Korvane \u2014 Protected \u00B7 Germany") << p.dump();
    EXPECT_EQ(p["pixel"], accent);
    EXPECT_EQ(p["menu"][2]["label"], "Disconnect");

    // Closing the window leaves the program in the notification area, tunnel and all.
    auto win = x_->Find("Korvane", 5s);
    ASSERT_TRUE(win);
    x_->Close(*win);
    ASSERT_TRUE(eventually([&] { return windowGone(); })) << "the window did not close";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(props().value("tip", ""), "Korvane \u2014 Protected \u00B7 Germany") << "the icon went away";

    // A click on the icon opens a window again.
    EXPECT_EQ(area_->Ask("activate"), json({{"ok", true}}));
    ASSERT_TRUE(x_->Find("Korvane", 30s)) << "the icon did not reopen the window";

    // The menu's second item disconnects.
    EXPECT_EQ(area_->Ask("click 2"), json({{"ok", true}}));
    p = propsUntil([](const json& j) { return j.value("tip", "") == "Korvane \u2014 Not connected"; });
    EXPECT_NE(p["pixel"], accent);
    auto s = sim_->Client().Status(base::Background());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->State, "disconnected");

    // A second start, while the window is hidden again, ends at once and the first shows its window.
    win = x_->Find("Korvane", 5s);
    ASSERT_TRUE(win);
    x_->Close(*win);
    ASSERT_TRUE(eventually([&] { return windowGone(); }));
    auto second = start();
    kvctltest::Output out = second->Wait(10s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_TRUE(x_->Find("Korvane", 30s)) << "the first instance did not show its window";
    EXPECT_EQ(area_->Ask("items")["items"].size(), 1u) << "a second icon appeared";

    // "Quit" from the menu ends the program with status 0, window and all.
    EXPECT_EQ(area_->Ask("click 3"), json({{"ok", true}}));
    out = gui->Wait(30s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_TRUE(area_->AskUntil("items", [](const json& j) { return j["items"].empty(); })["items"].empty());
}

TEST_F(GuiTray, AKilledInstanceLeavesNothingInTheWay) {
    auto gui = start();
    ASSERT_TRUE(x_->Find("Korvane", 30s)) << "no window";
    gui->Signal(SIGKILL);
    gui->Wait(10s);
    ASSERT_TRUE(eventually([&] { return windowGone(); }));
    // The next start is the first instance again: it shows a window and an icon.
    auto next = start();
    ASSERT_TRUE(x_->Find("Korvane", 30s)) << "the next start did not show a window";
    json items = area_->AskUntil("items", [](const json& j) { return j["items"].size() == 1; });
    EXPECT_EQ(items["items"].size(), 1u) << items.dump();
    next->Signal(SIGINT);
    kvctltest::Output out = next->Wait(30s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
}

}  // namespace
}  // namespace korvane::guitest
