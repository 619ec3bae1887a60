// The real korvane-gui against korvaned-sim on a virtual X server, driven from outside with real keys and
// clicks. What happened is read from the service's side (its status and configuration) and from
// screenshots of the window.
#include "gallery/display.h"

#include "kvctl/run.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <functional>
#include <thread>

namespace korvane::guitest {
namespace {

using namespace std::chrono_literals;
using kvctltest::Process;
using shottest::Display;
using shottest::Window;
using shottest::Rect;
using shottest::Shot;
namespace colour = shottest::colour;

std::string guiBinary() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : "build/bin") + "/korvane-gui";
}

// Polls until check holds or the time is up.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = 30s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

TEST(GuiProgram, VersionAndBadFlagsStartNothing) {
    // No display and no service: anything that tried to open a window would end with status 1.
    kvctltest::Options o{.env = {{"DISPLAY", ""}, {"KORVANE_ROOT", ::testing::TempDir() + "/nothing"}},
                         .program = guiBinary()};
    kvctltest::Output v = Process({"-version"}, o).Wait();
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(v.out.starts_with("korvane-gui v1.0.2")) << v.out;
    EXPECT_EQ(v.out.find('\n'), v.out.size() - 1) << "one line";
    EXPECT_EQ(v.err, "");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"-version=maybe"}, 2, "invalid boolean value \"maybe\" for -version: parse error\nUsage of korvane-gui:\n"},
        {{"--nope"}, 2, "flag provided but not defined: -nope\nUsage of korvane-gui:\n"},
        {{"-endpoint"}, 2, "flag needs an argument: -endpoint\nUsage of korvane-gui:\n"},
        {{"-help"}, 0, "Usage of korvane-gui:\n"},
    };
    for (const Case& c : cases) {
        kvctltest::Output r = Process(c.args, o).Wait();
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_NE(r.err.find("  -endpoint string\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

class GuiSession : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        auto sim = testsupport::SimProcess::Start({"--signed-in"});
        ASSERT_TRUE(sim) << sim.error().Text();
        sim_ = std::move(*sim);
        // A screen a little larger than the window: screenshots of it stay quick.
        auto display = Display::Start(GetParam(), screen_.dp(1120) + 200, screen_.dp(740) + 200);
        ASSERT_TRUE(display) << display.error().Text();
        x_ = std::move(*display);
        kvctltest::Options o{.env = sim_->ClientEnv(), .program = guiBinary()};
        o.env["DISPLAY"] = x_->Name();
        // The GPU driver the window loads is unloaded at exit, leaving allocations no stack can name.
        o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
        gui_ = std::make_unique<Process>(std::vector<std::string>{}, o);
        auto w = x_->Find("Korvane", 30s);
        ASSERT_TRUE(w) << "no window titled Korvane";
        win_ = *w;
        park();
        ASSERT_EQ(win_.w, screen_.dp(1120));
        ASSERT_EQ(win_.h, screen_.dp(740));
        ASSERT_TRUE(eventually([&] { return homeShown(); }, 30s)) << "the home screen did not appear";
    }

    Shot shot() const { return x_->Shoot(win_); }
    // The pointer over an empty part of the home screen, out of the way.
    void park() const { x_->Hover(win_, screen_.dp(300), screen_.dp(450)); }
    bool homeShown() const { return bool(screen_.Hairline(shot())); }
    std::optional<ipc::Status> status() const {
        auto s = sim_->Client().Status(base::Background());
        if (!s) return std::nullopt;
        return *s;
    }
    bool statusIs(std::string_view state, std::string_view country = {}) const {
        auto s = status();
        return s && s->State == state && (country.empty() || s->Country == country);
    }
    // The centre of the pixels of a colour where the dialog's card would be, if they show.
    std::optional<std::pair<int, int>> find(const Shot& s, shottest::RGB c) const {
        int cx = win_.w / 2, cy = win_.h / 2, dx = screen_.dp(170), dy = screen_.dp(220);
        auto box = shottest::Box(s, {cx - dx, cy - dy, cx + dx, cy + dy}, c, 6);
        if (!box) return std::nullopt;
        return std::pair{box->cx(), box->cy()};
    }
    // Waits for the disconnect confirmation and clicks one of its buttons.
    void choose(shottest::RGB button) {
        std::optional<std::pair<int, int>> at;
        ASSERT_TRUE(eventually([&] { return bool(at = find(shot(), button)); })) << "the dialog did not show";
        x_->Click(win_, at->first, at->second);
    }
    // Either button shows in its colour (the one under the pointer is lighter).
    bool dialogShown() const {
        Shot s = shot();
        return find(s, colour::DangerDeep) || find(s, colour::AccentDeep);
    }
    bool protectedShown() const { return shot().count(screen_.Headline(), colour::Accent, 40) > 100; }

    shottest::MainScreen screen_{GetParam()};
    std::unique_ptr<testsupport::SimProcess> sim_;
    std::unique_ptr<Display> x_;
    std::unique_ptr<Process> gui_;
    Window win_;
};

TEST_P(GuiSession, ProtectedInGermanyAndBackByMouseAndByKeyboard) {
    // Search for Germany and pick its row: the service's configuration follows.
    x_->Key(win_, "ctrl+f");
    // The field shows its focus (a stronger outline) before a person types into it.
    ASSERT_TRUE(eventually([&] { return shot().is(screen_.dp(12), screen_.dp(33), colour::BorderStrong, 4); }))
        << "the search field did not take the focus";
    x_->Type(win_, "germ");
    // Once the typing has landed, one row is left: down the middle of the flags (33 dp from the left, below
    // the list's headers) a single flag shows, with the red stripe of Germany's.
    int flagX = screen_.dp(33), row = -1;
    ASSERT_TRUE(eventually([&] {
        Shot s = shot();
        std::vector<int> drawn;
        bool red = false;
        for (int y = screen_.dp(176); y < screen_.dp(420); y++) {
            if (!s.is(flagX, y, colour::Background, 20)) drawn.push_back(y);
            red = red || s.is(flagX, y, {0xEE, 0, 0}, 40);
        }
        bool one = !drawn.empty() && drawn.back() - drawn.front() < screen_.dp(22);
        row = one ? (drawn.front() + drawn.back()) / 2 : -1;
        return one && red;
    })) << "Germany is not the only row";
    x_->Click(win_, screen_.dp(120), row);
    ASSERT_TRUE(eventually([&] {
        auto cfg = sim_->Client().Config(base::Background());
        return cfg && ipc::ConfigString(*cfg, ipc::config::VPN, ipc::config::Country) == "DE";
    })) << "the country was not chosen";

    // By mouse: the big button connects, asks before disconnecting, "Stay Safe" keeps the tunnel.
    auto hero = screen_.HeroCentre(shot(), colour::BorderStrong);
    ASSERT_TRUE(hero) << "no big button";
    x_->Click(win_, hero->first, hero->second);
    ASSERT_TRUE(eventually([&] { return statusIs("connected", "DE"); })) << "not protected in Germany";
    EXPECT_TRUE(eventually([&] { return protectedShown(); })) << "the headline is not in the accent colour";
    x_->Click(win_, hero->first, hero->second);
    choose(colour::AccentDeep);  // "Stay Safe"
    EXPECT_TRUE(eventually([&] { return !dialogShown(); }));
    EXPECT_TRUE(statusIs("connected", "DE"));
    x_->Click(win_, hero->first, hero->second);
    choose(colour::DangerDeep);  // "Disconnect"
    ASSERT_TRUE(eventually([&] { return statusIs("disconnected"); })) << "still connected";

    // By keyboard, the pointer out of the way: Ctrl+Shift+C connects and then asks; Escape closes the
    // question and keeps the tunnel.
    park();
    x_->Key(win_, "ctrl+shift+c");
    ASSERT_TRUE(eventually([&] { return statusIs("connected", "DE"); }));
    ASSERT_TRUE(eventually([&] { return protectedShown(); }));  // as a person would, before asking again
    x_->Key(win_, "ctrl+shift+c");
    ASSERT_TRUE(eventually([&] { return dialogShown(); }));
    x_->Key(win_, "Escape");
    EXPECT_TRUE(eventually([&] { return !dialogShown(); }));
    EXPECT_TRUE(statusIs("connected", "DE"));
    // Ctrl+, opens the settings page (no sidebar) and Escape leaves it.
    x_->Key(win_, "ctrl+comma");
    EXPECT_TRUE(eventually([&] { return !homeShown(); }));
    x_->Key(win_, "Escape");
    EXPECT_TRUE(eventually([&] { return homeShown(); }));
    // The confirmation has no keyboard answer of its own: its button is clicked.
    x_->Key(win_, "ctrl+shift+c");
    choose(colour::DangerDeep);
    ASSERT_TRUE(eventually([&] { return statusIs("disconnected"); }));

    // An interrupt ends the program with status 0 and nothing logged.
    gui_->Signal(SIGINT);
    kvctltest::Output out = gui_->Wait(20s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
}

// What follows does not depend on the scale: one is enough.
class GuiService : public GuiSession {};

TEST_P(GuiService, GoneAndBackThenTheWindowCloses) {
    std::string root = sim_->Root();
    sim_->Kill();
    EXPECT_TRUE(eventually([&] { return !homeShown(); })) << "still the home screen without a service";
    testsupport::SimConfig again;
    again.root = root;
    again.flags = {"--signed-in"};
    auto sim = testsupport::SimProcess::Start(again);
    ASSERT_TRUE(sim) << sim.error().Text();
    EXPECT_TRUE(eventually([&] { return homeShown(); }, 40s)) << "the home screen did not come back";
    // Without a notification area, closing the window ends the program.
    x_->Close(win_);
    kvctltest::Output out = gui_->Wait(20s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
}

INSTANTIATE_TEST_SUITE_P(Scales, GuiSession, ::testing::Values(1.0f, 1.5f),
                         [](const auto& info) { return std::string(info.param == 1.0f ? "x1" : "x1_5"); });
INSTANTIATE_TEST_SUITE_P(OneScale, GuiService, ::testing::Values(1.0f));

}  // namespace
}  // namespace korvane::guitest
