// A person's first run of the real korvane-gui against korvaned-sim, from an empty home, on a virtual X
// server with real clicks and keys: the introduction, signing in with the code, the settings page, signing
// out through its question, and the service going away and coming back. What happened is read from the
// service's side, from the files the program writes, from the browser it was asked to start, and from
// screenshots of the window.
#include "gallery/display.h"

#include "kvctl/run.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace korvane::guitest {
namespace {

using namespace std::chrono_literals;
using kvctltest::Process;
using shottest::Display;
using shottest::Window;
using shottest::Rect;
using shottest::RGB;
using shottest::Shot;
using shottest::Span;
namespace colour = shottest::colour;

constexpr RGB kTextPrimary{0xFA, 0xFA, 0xFA}, kWarning{0xF5, 0x9E, 0x0B}, kDanger{0xEF, 0x44, 0x44};
constexpr RGB kBadge{0x28, 0x1E, 0x0A};             // the unreachable screen's warning badge
constexpr RGB kDangerDeepHovered{0xC0, 0x32, 0x32};  // a danger button under the pointer

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = 20s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto sim = testsupport::SimProcess::Start();
        ASSERT_TRUE(sim) << sim.error().Text();
        sim_ = std::move(*sim);
        // The browser: a stand-in xdg-open that writes down what it was asked to open.
        dir_ = sim_->Root() + "/browser";
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir_ << "/opened'\n";
        std::filesystem::permissions(dir_ + "/xdg-open", std::filesystem::perms::owner_all);

        auto display = Display::Start(1, 1120 + 200, 740 + 200);
        ASSERT_TRUE(display) << display.error().Text();
        x_ = std::move(*display);
        const char* bin = std::getenv("KORVANE_BIN");
        kvctltest::Options o{.env = sim_->ClientEnv(), .program = std::string(bin ? bin : "build/bin") + "/korvane-gui"};
        o.env["DISPLAY"] = x_->Name();
        o.env["PATH"] = dir_ + ":/usr/bin:/bin";
        // The GPU driver the window loads is unloaded at exit, leaving allocations no stack can name.
        o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
        gui_ = std::make_unique<Process>(std::vector<std::string>{}, o);
        auto w = x_->Find("Korvane", 30s);
        ASSERT_TRUE(w) << "no window titled Korvane";
        win_ = *w;
    }

    Shot shot() const { return x_->Shoot(win_); }
    static Rect all(const Shot& s) { return {0, 0, s.w, s.h}; }
    // The call to action: the widest white run in the window.
    static Span button(const Shot& s) { return shottest::Widest(s, all(s), kTextPrimary, 3); }
    static bool buttonIs(const Shot& s, int widthDp) { return std::abs(button(s).width() - widthDp) <= 2; }

    bool introShown() const { return buttonIs(shot(), 620 - 48); }
    // The sign-in screen without a pending sign-in: its button, and no waiting indicator (Warning).
    bool invitationShown() const {
        Shot s = shot();
        return buttonIs(s, 440 - 48) && s.count(all(s), kWarning, 30) == 0;
    }
    bool approvalShown() const {
        Shot s = shot();
        return buttonIs(s, 440 - 48) && s.count(all(s), kWarning, 30) > 0;
    }
    bool homeShown() const { return bool(main_.Hairline(shot())); }
    bool unreachableShown() const {
        Shot s = shot();
        return buttonIs(s, 280) && s.count(all(s), kBadge, 3) > 500;
    }
    // The widest white run of the page dots' row: the current page's pill. The button's widest rows start
    // below its 14 dp corners; the dots end 24 dp above its top.
    static Span dots(const Shot& s, Span button) {
        return shottest::Widest(s, {0, button.y - 14 - 24 - 30, s.w, button.y - 14 - 10}, kTextPrimary, 3);
    }
    // Which page of the introduction shows: where its 20 dp pill is among the dots above the button.
    int introPage() const {
        Shot s = shot();
        Span b = button(s);
        Span pill = dots(s, b);
        if (std::abs(pill.width() - 20) > 2) return -1;
        int start = s.w / 2 - 24;  // dots of 7, 7 and 20 dp with 7 dp between them, centred
        for (int p = 0; p < 3; p++) {
            if (std::abs(pill.x0 - (start + 14 * p)) <= 2) return p;
        }
        return -1;
    }
    // Clicks dot n of the introduction while page `current` shows.
    void clickDot(int current, int n) {
        Shot s = shot();
        Span b = button(s);
        int x = s.w / 2 - 24 + 14 * n + (n == current ? 10 : n > current ? 17 : 3);
        Span pill = dots(s, b);
        x_->Click(win_, x, pill.y + 3);
    }
    void clickButton() {
        Span b = button(shot());
        x_->Click(win_, b.cx(), b.y + 10);
    }
    std::optional<ipc::Status> status() const {
        auto s = sim_->Client().Status(base::Background());
        if (!s) return std::nullopt;
        return *s;
    }

    std::unique_ptr<testsupport::SimProcess> sim_, again_;
    std::string dir_;
    std::unique_ptr<Display> x_;
    std::unique_ptr<Process> gui_;
    Window win_;
    shottest::MainScreen main_{1};
};

TEST_F(FirstRun, FromAnEmptyHomeToSignedInAndOutThenTheServiceComesBack) {
    // The introduction, through its dots and its button; "Get started" on the last page ends it.
    ASSERT_TRUE(eventually([&] { return introShown(); }, 30s)) << "the introduction did not show";
    ASSERT_EQ(introPage(), 0);
    clickDot(0, 1);
    ASSERT_TRUE(eventually([&] { return introPage() == 1; })) << "the second dot did not show the second page";
    clickButton();
    ASSERT_TRUE(eventually([&] { return introPage() == 2; })) << "Continue did not show the last page";
    std::string prefs = sim_->Root() + "/state/gui.json";
    EXPECT_FALSE(std::filesystem::exists(prefs)) << "nothing is saved before the introduction ends";
    clickButton();
    ASSERT_TRUE(eventually([&] { return invitationShown(); })) << "no sign-in screen after the introduction";
    EXPECT_NE(slurp(prefs).find("\"seen_onboarding\": true"), std::string::npos) << slurp(prefs);

    // Sign In: a code from the service, its page opened in the browser, the approval with the code.
    clickButton();
    std::optional<ipc::LoginState> login;
    ASSERT_TRUE(eventually([&] {
        auto l = sim_->Client().LoginState(base::Background());
        if (l && l->Status == "pending" && !l->UserCode.empty()) login = *l;
        return bool(login);
    })) << "no sign-in started";
    EXPECT_TRUE(eventually([&] { return slurp(dir_ + "/opened") == login->VerificationURI + "\n"; }))
        << "the browser was asked to open: " << slurp(dir_ + "/opened");
    ASSERT_TRUE(eventually([&] { return approvalShown(); })) << "the approval did not show";

    // Approved on the service's side: the home screen.
    ASSERT_TRUE(sim_->Fault("/login/approve", "{\"code\":\"" + login->UserCode + "\"}"));
    ASSERT_TRUE(eventually([&] { return homeShown(); })) << "the home screen did not show after the approval";

    // Ctrl+, opens the settings page; its switch turns auto-reconnect off in the service's configuration.
    x_->Key(win_, "ctrl+comma");
    std::optional<Rect> toggle;
    ASSERT_TRUE(eventually([&] {
        Shot s = shot();
        return !main_.Hairline(s) && (toggle = shottest::Box(s, all(s), colour::Accent, 3));
    })) << "no settings page with the auto-reconnect switch on";
    x_->Click(win_, toggle->cx(), toggle->cy());
    ASSERT_TRUE(eventually([&] {
        auto cfg = sim_->Client().Config(base::Background());
        return cfg && !ipc::ConfigBool(*cfg, ipc::config::VPN, ipc::config::AutoReconnect);
    })) << "auto-reconnect is still on in the service's configuration";
    EXPECT_TRUE(eventually([&] { Shot s = shot(); return !shottest::Box(s, all(s), colour::Accent, 3); }))
        << "the switch still shows on";

    // Sign out, at the bottom of the page: its row asks first, and the answer signs out.
    x_->Sh("xdotool mousemove " + std::to_string(win_.x + win_.w / 2) + " " + std::to_string(win_.y + win_.h / 2) +
           " click --repeat 12 --delay 40 5");
    // The row in red, once the page has stopped moving: the same place in two shots running.
    std::optional<Rect> row, before;
    ASSERT_TRUE(eventually([&] {
        Shot s = shot();
        before = row;
        row = shottest::Box(s, {0, s.h / 2, s.w, s.h}, kDanger, 10);
        return row && before && row->x0 == before->x0 && row->y0 == before->y0 && row->y1 == before->y1;
    })) << "no Sign Out row";
    x_->Click(win_, row->cx(), row->cy());
    // The question's danger button; lighter while the pointer is over it.
    std::optional<Rect> yes;
    ASSERT_TRUE(eventually([&] {
        Shot s = shot();
        return bool(yes = shottest::Box(s, all(s), colour::DangerDeep, 6)) ||
               bool(yes = shottest::Box(s, all(s), kDangerDeepHovered, 6));
    })) << "the sign-out question did not show";
    x_->Click(win_, yes->cx(), yes->cy());
    ASSERT_TRUE(eventually([&] { auto s = status(); return s && !s->Authenticated; })) << "still signed in";
    ASSERT_TRUE(eventually([&] { return invitationShown(); })) << "not back on the sign-in screen";

    // The service goes away: the unreachable screen. With it back, "Try again" returns to the sign-in screen.
    std::string root = sim_->Root();
    sim_->Stop();
    ASSERT_TRUE(eventually([&] { return unreachableShown(); })) << "no unreachable screen without the service";
    testsupport::SimConfig back;
    back.root = root;
    auto sim = testsupport::SimProcess::Start(back);
    ASSERT_TRUE(sim) << sim.error().Text();
    again_ = std::move(*sim);
    clickButton();
    EXPECT_TRUE(eventually([&] { return invitationShown(); })) << "Try again did not bring the sign-in screen back";

    // An interrupt ends the program with status 0 and nothing logged.
    gui_->Signal(SIGINT);
    kvctltest::Output out = gui_->Wait(20s);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
}

}  // namespace
}  // namespace korvane::guitest
