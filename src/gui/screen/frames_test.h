// Frames of the shell without a window, for the tests of the screens: a fixed snapshot, a controller that
// talks to no service, the actions the screens start kept until the test runs them, and the web pages the
// controller was asked to open.
#pragma once

#include "gui/screen/shell.h"
#include "gui/toolkit/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvane::gui::screen {

class Frames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto made = theme::New();
        ASSERT_TRUE(made) << made.error().Text();
        theme_ = std::move(*made).release();
    }
    static void TearDownTestSuite() {
        delete theme_;
        theme_ = nullptr;
    }

    void SetUp() override {
        theme_->ReduceMotion = false;
        app::Options opts;
        opts.spawn = [](std::function<void()> f) { f(); };
        auto browse = [this](const std::string& url) {
            opened.push_back(url);
            return browserFails ? base::New("no browser") : base::Error();
        };
        ctl = app::Controller::New("", browse, prefs::Prefs{}, [](const prefs::Prefs&) { return base::Error(); }, opts);
        shell = NewShell(*theme_, ctl);
        shell->Snapshot = [this] { return state; };
        shell->Actions.Spawn = [this](std::function<void()> f) { actions.push_back(std::move(f)); };
    }

    // Draws a frame at the time `now` (the frame's time), with whatever input was set up.
    const std::vector<toolkit::HitRegion>& draw() {
        return view.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
    }
    const std::vector<toolkit::HitRegion>& clickAt(toolkit::PointF p) {
        view.Click(p);
        return draw();
    }
    const std::vector<toolkit::HitRegion>& key(std::string name, uint8_t mods = toolkit::ModNone) {
        view.Keys.push_back({name, mods, true});
        view.Keys.push_back({name, mods, false});
        return draw();
    }
    // The clickable areas with the pointing hand, in the order the frame laid them out.
    static std::vector<toolkit::RectF> buttons(const std::vector<toolkit::HitRegion>& hits) {
        std::vector<toolkit::RectF> out;
        for (const toolkit::HitRegion& h : hits) {
            if (h.Kind == toolkit::HitKind::Click && h.Pointer == toolkit::Cursor::Hand) out.push_back(h.Rect);
        }
        return out;
    }
    static toolkit::PointF middle(const toolkit::RectF& r) { return {(r.Min.X + r.Max.X) / 2, (r.Min.Y + r.Max.Y) / 2}; }
    // Clicks the n-th button of the current frame, then draws the frame that reads the click.
    void press(size_t n) {
        auto b = buttons(draw());
        ASSERT_LT(n, b.size());
        clickAt(middle(b[n]));
    }
    // Runs the actions started so far; how many there were.
    size_t run() {
        size_t n = actions.size();
        auto todo = std::move(actions);
        actions.clear();
        for (auto& f : todo) f();
        return n;
    }

    static inline theme::Theme* theme_ = nullptr;
    std::shared_ptr<app::Controller> ctl;
    std::unique_ptr<Shell> shell;
    std::vector<std::function<void()>> actions;
    std::vector<std::string> opened;
    bool browserFails = false;
    app::State state = app::initialState();
    toolkit::FrameTime now = toolkit::FrameTime(std::chrono::seconds(1'750'000'000));
    toolkit::Headless view{1120, 740, 1, &theme_->Shaper};
};

// The service reachable and nobody signed in: the route of the sign-in screen, or of the introduction
// before it was seen.
inline app::State signedOutState(bool seenIntro = true) {
    app::State s = app::initialState();
    s.Ready = true;
    s.Link = app::LinkPhase::LinkLive;
    s.SeenOnboarding = seenIntro;
    s.Status.State = "disconnected";
    return s;
}

}  // namespace korvane::gui::screen
