// The icon on a private session bus, read by a stand-in notification area as a desktop's panel would.
#include "gui/tray/tray.h"

#include "gui/theme/theme.h"
#include "platform/env.h"
#include "platform/process.h"
#include "support/eventually.h"
#include "support/notification_area.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace korvane;
using namespace korvane::gui;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Handlers run on tasks of their own, so a count they bump can lag behind the reply to the bus
// call; checks poll for up to ten seconds by default instead of reading once.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = 10s) {
    return testsupport::Eventually(check, limit);
}

// Atomic because each handler bumps its counter on a task other than the test's thread.
struct Counts {
    std::atomic<int> open = 0, toggle = 0, quit = 0;
    tray::Handlers handlers() {
        return {[this] { ++open; }, [this] { ++toggle; }, [this] { ++quit; }};
    }
};

class TrayOnBus : public ::testing::Test {
  protected:
    void SetUp() override {
        auto area = testsupport::NotificationArea::Start();
        ASSERT_TRUE(area) << area.error().Text();
        area_ = std::move(*area);
        platform::Setenv("DBUS_SESSION_BUS_ADDRESS", area_->Address());
    }
    // Clears the address so the next test starts without this test's bus.
    void TearDown() override { platform::Setenv("DBUS_SESSION_BUS_ADDRESS", ""); }

    // The menu's entries as "label" (or "-" for a separator), with "(off)" after a disabled one.
    static std::vector<std::string> menu(const json& props) {
        // For example, a separator gives "-", and the toggle entry of an empty model, with no
        // label and disabled, gives " (off)".
        std::vector<std::string> out;
        for (const json& e : props["menu"]) {
            std::string s = e["type"] == "separator" ? "-" : e["label"].get<std::string>();
            if (!e["enabled"].get<bool>()) s += " (off)";
            out.push_back(s);
        }
        return out;
    }

    std::unique_ptr<testsupport::NotificationArea> area_;
};

// Built the same way as the item's bus name in Start, from this process's id and the suffix 1.
const std::string ourName = fmt::format("org.kde.StatusNotifierItem-{}-1", platform::ProcessID());

}  // namespace

TEST(TrayNoArea, NoBusOrNoWatcherMeansNoNotificationArea) {
    // No bus at that path: opening the connection throws an sdbus::Error, which New turns into
    // ErrNoNotificationArea.
    platform::Setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    auto t = tray::Tray::New({});
    ASSERT_FALSE(t);
    EXPECT_TRUE(base::Is(t.error(), tray::ErrNoNotificationArea)) << t.error().Text();
    EXPECT_EQ(t.error().Text(), "no notification area on this platform");

    auto area = testsupport::NotificationArea::Start();
    ASSERT_TRUE(area) << area.error().Text();
    platform::Setenv("DBUS_SESSION_BUS_ADDRESS", (*area)->Address());
    // The watcher leaves the bus, so NameHasOwner answers false and New again reports no
    // notification area.
    ASSERT_EQ((*area)->Ask("drop"), json({{"ok", true}}));
    t = tray::Tray::New({});
    ASSERT_FALSE(t);
    EXPECT_TRUE(base::Is(t.error(), tray::ErrNoNotificationArea)) << t.error().Text();
    // Not a TrayOnBus test, so no TearDown clears the address for it.
    platform::Setenv("DBUS_SESSION_BUS_ADDRESS", "");
}

TEST_F(TrayOnBus, ARefusedRegistrationIsAnErrorOfItsOwn) {
    // The watcher now answers registration with an error; its message is wrapped under "tray:
    // register with the notification area", which is a different error from having no area.
    ASSERT_EQ(area_->Ask("refuse"), json({{"ok", true}}));
    auto t = tray::Tray::New({});
    ASSERT_FALSE(t);
    EXPECT_FALSE(base::Is(t.error(), tray::ErrNoNotificationArea));
    EXPECT_EQ(t.error().Text(), "tray: register with the notification area: the panel is full");
    // The failed start released the bus name; the area drops the item once the owner is gone,
    // which may take a moment, hence AskUntil.
    EXPECT_TRUE(area_->AskUntil("items", [](const json& j) { return j["items"].empty(); })["items"].empty());
}

TEST_F(TrayOnBus, RegistersAndFollowsTheModel) {
    auto t = tray::Tray::New({});
    ASSERT_TRUE(t) << t.error().Text();
    json items = area_->Ask("items");
    // The item is listed right away because New waits for the watcher's answer before it returns.
    EXPECT_EQ(items["items"], json::array({ourName}));
    // The process-wide open flag refuses a second icon while the first is open.
    auto second = tray::Tray::New({});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().Text(), "tray: already open");

    json p = area_->Ask("props");
    EXPECT_EQ(p["tip"], "Korvane");  // the empty model's tooltip
    EXPECT_EQ(p["status"], "Active");
    // One pixmap for each size in kPixmapSizes, so every size of the artwork was produced.
    EXPECT_EQ(p["sizes"], json::array({16, 22, 24, 32, 48}));
    const json accent = json::array({255, theme::Accent.R, theme::Accent.G, theme::Accent.B});
    EXPECT_NE(p["pixel"], accent);
    EXPECT_EQ(menu(p), (std::vector<std::string>{"Open Korvane", "-", " (off)", "-", "Quit"}));

    (*t)->Set({"Korvane \u2014 Protected \u00B7 Germany", true, "Disconnect", true});
    p = area_->Ask("props");
    EXPECT_EQ(p["tip"], "Korvane \u2014 Protected \u00B7 Germany");
    EXPECT_EQ(p["pixel"], accent);  // the dot, at the centre of the 22 px image
    EXPECT_EQ(menu(p), (std::vector<std::string>{"Open Korvane", "-", "Disconnect", "-", "Quit"}));

    (*t)->Set({"Korvane \u2014 Signed out", false, "Connect", false});
    p = area_->Ask("props");
    EXPECT_EQ(p["tip"], "Korvane \u2014 Signed out");
    EXPECT_NE(p["pixel"], accent);
    EXPECT_EQ(menu(p), (std::vector<std::string>{"Open Korvane", "-", "Connect (off)", "-", "Quit"}));

    // Closing removes the item before it returns: the watcher sees its owner leave the bus.
    (*t)->Close();
    // Polls because the watcher drops the item only after it sees the owner leave.
    items = area_->AskUntil("items", [](const json& j) { return j["items"].empty(); });
    EXPECT_EQ(items["items"], json::array());
    (*t)->Set({"after", true, "Connect", true});  // harmless once closed
    (*t)->Close();
    // Close cleared the open flag, so a new icon may claim it.
    auto again = tray::Tray::New({});
    EXPECT_TRUE(again) << "a closed icon leaves room for a new one";
}

TEST_F(TrayOnBus, ClicksRunTheirHandlersAndBadCallsAreRefused) {
    Counts n;
    auto t = tray::Tray::New(n.handlers());
    ASSERT_TRUE(t) << t.error().Text();
    (*t)->Set({"Korvane \u2014 Not connected", false, "Connect", false});

    EXPECT_EQ(area_->Ask("activate"), json({{"ok", true}}));
    EXPECT_TRUE(eventually([&] { return n.open == 1; }));
    EXPECT_EQ(area_->Ask("click 1"), json({{"ok", true}}));
    EXPECT_TRUE(eventually([&] { return n.open == 2; }));
    // Item 2 is the toggle; its click is still answered with success, but menuEvent runs nothing
    // while CanToggle is false.
    EXPECT_EQ(area_->Ask("click 2"), json({{"ok", true}}));  // greyed out: nothing runs
    (*t)->Set({"Korvane \u2014 Not connected", false, "Connect", true});
    EXPECT_EQ(area_->Ask("click 2"), json({{"ok", true}}));
    EXPECT_TRUE(eventually([&] { return n.toggle == 1; }));

    // Wrong arguments and unknown items get an error reply; the item goes on serving.
    EXPECT_TRUE(area_->Ask("click 99").contains("error"));
    EXPECT_TRUE(area_->Ask("click -1").contains("error"));
    EXPECT_TRUE(area_->Ask("badcall").contains("error"));
    EXPECT_EQ(area_->Ask("props")["tip"], "Korvane \u2014 Not connected");

    EXPECT_EQ(area_->Ask("click 3"), json({{"ok", true}}));
    EXPECT_TRUE(eventually([&] { return n.quit == 1; }));
    // Gives stray handler tasks time to run, so the exact counts show the greyed click and the
    // refused calls ran nothing.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(n.open, 2);
    EXPECT_EQ(n.toggle, 1);
    (*t)->Close();
}

TEST_F(TrayOnBus, RegistersAgainWhenTheWatcherReturns) {
    auto t = tray::Tray::New({});
    ASSERT_TRUE(t) << t.error().Text();
    (*t)->Set({"Korvane \u2014 Not connected", false, "Connect", true});
    ASSERT_EQ(area_->Ask("items")["registrations"], 1);
    // A panel that restarts: its watcher leaves the bus and comes back knowing nothing of the item.
    ASSERT_EQ(area_->Ask("drop"), json({{"ok", true}}));
    // The watcher's return fires NameOwnerChanged with an owner, and the item registers again
    // asynchronously; AskUntil waits for the second registration.
    ASSERT_EQ(area_->Ask("take"), json({{"ok", true}}));
    json items = area_->AskUntil("items", [](const json& j) { return j["registrations"] == 2; });
    EXPECT_EQ(items["registrations"], 2);
    EXPECT_EQ(items["items"], json::array({ourName}));
    // Registering again leaves the model as it was.
    EXPECT_EQ(area_->Ask("props")["tip"], "Korvane \u2014 Not connected");
}
