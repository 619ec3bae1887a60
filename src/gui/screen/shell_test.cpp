// The shell over a fixed snapshot, frame by frame without a window: routing, pages, shortcuts, the
// disconnect confirmation, the sidebar's rows, and layouts at sizes far below the window's minimum.
#include "gui/screen/shell.h"

#include "gui/toolkit/headless.h"
#include "gui/toolkit/input.h"

#include <gtest/gtest.h>

namespace korvane::gui::screen {
namespace {

using app::Route;
using toolkit::HitRegion;
using toolkit::PointF;

// A snapshot that routes to the home page: ready, link live, onboarding seen, authenticated and
// disconnected, with four countries. Later tests index the sidebar's tiles by this sorted order: 0
// is the auto card, 1 to 4 are the countries, and 5 is the Settings row.
app::State signedIn() {
    app::State s = app::initialState();
    s.Ready = true;
    s.Link = app::LinkPhase::LinkLive;
    s.SeenOnboarding = true;
    s.Status.State = "disconnected";
    s.Status.Authenticated = true;
    for (auto c : {"DE", "FR", "NL", "US"}) s.Locations.push_back(app::NewCountry(c, ""));
    app::sortCountries(s.Locations);  // France, Germany, Netherlands, United States
    return s;
}

// The midpoint of a rectangle, used as the point to click on a hit region; for example
// {0,0}-{10,20} gives {5,10}.
PointF centre(const toolkit::RectF& r) { return {(r.Min.X + r.Max.X) / 2, (r.Min.Y + r.Max.Y) / 2}; }

class ShellTest : public ::testing::Test {
protected:
    // The theme is built once for the whole suite. If the build fails, its error text is printed.
    static void SetUpTestSuite() {
        auto made = theme::New();
        ASSERT_TRUE(made) << made.error().Text();
        // Ownership moves into the raw static pointer so that every test and every Headless can
        // share the same shaper; TearDownTestSuite deletes it.
        th = std::move(*made).release();
    }
    static void TearDownTestSuite() {
        delete th;
        th = nullptr;
    }

    void SetUp() override {
        app::Options opts;
        // Controller tasks run at once on the calling thread, so an action that runSpawned
        // releases has finished before the test checks the controller's state.
        opts.spawn = [](std::function<void()> f) { f(); };
        ctl = app::Controller::New("", [](const std::string&) { return base::Error(); }, prefs::Prefs{},
                                   [](const prefs::Prefs&) { return base::Error(); }, opts);
        shell = NewShell(*th, ctl);
        // The shell reads the fixture's state each frame, so assigning state changes what the next
        // frame shows. Actions are collected instead of run, so runSpawned can count exactly what
        // the frames dispatched.
        shell->Snapshot = [this] { return state; };
        shell->Actions.Spawn = [this](std::function<void()> f) { spawned.push_back(std::move(f)); };
        // The hooks only read state when a frame runs, so setting it after them is enough.
        state = signedIn();
    }

    const std::vector<HitRegion>& frame() {
        // Draws one headless frame through the shell and returns that frame's hit regions.
        return hl.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, gtx.Now); });
    }
    // A key pressed and released before the next frame, which is then drawn.
    const std::vector<HitRegion>& press(std::string name, uint8_t mods = toolkit::ModNone) {
        // Queuing both the down and the up event before drawing means the shell sees the whole
        // press in a single frame.
        hl.Keys.push_back({name, mods, true});
        hl.Keys.push_back({name, mods, false});
        return frame();
    }
    const std::vector<HitRegion>& click(PointF p) {
        hl.Click(p);
        return frame();
    }
    // The clickable regions with the pointing hand inside x0..x1, in the order they were laid out.
    static std::vector<toolkit::RectF> pressables(const std::vector<HitRegion>& hits, float x0, float x1) {
        // Keeps only hand-cursor click regions lying wholly inside the band; the sidebar tests
        // pass 0..272 so only the sidebar's cards are counted.
        std::vector<toolkit::RectF> out;
        for (const HitRegion& h : hits) {
            bool hand = h.Kind == toolkit::HitKind::Click && h.Pointer == toolkit::Cursor::Hand;
            if (hand && h.Rect.Min.X >= x0 && h.Rect.Max.X <= x1) {
                out.push_back(h.Rect);
            }
        }
        return out;
    }
    // The dialog's two buttons (48 dp high), top first.
    static std::vector<toolkit::RectF> dialogButtons(const std::vector<HitRegion>& hits) {
        std::vector<toolkit::RectF> out;
        for (const HitRegion& h : hits) {
            // The match is on an exact height of 48; hl draws at scale 1, where 48 dp is 48
            // pixels.
            if (h.Pointer == toolkit::Cursor::Hand && h.Rect.Max.Y - h.Rect.Min.Y == 48) out.push_back(h.Rect);
        }
        return out;
    }
    // Runs the collected actions and clears them, so a later call returns 0 unless a new frame has
    // dispatched more.
    size_t runSpawned() {
        size_t n = spawned.size();
        for (auto& f : spawned) f();
        spawned.clear();
        return n;
    }

    static inline theme::Theme* th = nullptr;
    std::shared_ptr<app::Controller> ctl;
    std::unique_ptr<Shell> shell;
    std::vector<std::function<void()>> spawned;
    app::State state;
    // This member initialiser reads th, which relies on SetUpTestSuite having run before any
    // fixture is built. The window is 1120 by 740 at scale 1.
    toolkit::Headless hl{1120, 740, 1, &th->Shaper};
};

TEST_F(ShellTest, RoutesAndLeavingHomeResetsThePage) {
    struct Case {
        app::State s;
        Route want;
    };
    // Each case is a single change from the usual snapshot. fresh is never ready. down has its
    // link down. out is neither authenticated nor past onboarding. seen is signed out but has seen
    // onboarding.
    app::State fresh = app::initialState(), down = signedIn(), out = signedIn(), seen = signedIn();
    down.Link = app::LinkPhase::LinkDown;
    out.Status.Authenticated = false;
    out.SeenOnboarding = false;
    seen.Status.Authenticated = false;
    for (const Case& c : {Case{fresh, Route::RouteSplash}, Case{down, Route::RouteUnreachable},
                          Case{out, Route::RouteOnboarding}, Case{seen, Route::RouteLogin},
                          Case{signedIn(), Route::RouteHome}}) {
        state = c.s;
        frame();
        EXPECT_EQ(shell->CurrentRoute(), c.want);
    }
    // The settings page is opened, the route leaves home for the login screen, then returns home;
    // the page must have been reset on the way.
    press(",", toolkit::ModCtrl);
    EXPECT_TRUE(shell->SettingsShowing());
    state = seen;  // signed out while the settings page shows
    frame();
    state = signedIn();
    frame();
    EXPECT_FALSE(shell->SettingsShowing());  // signing in again opens the home page
}

TEST_F(ShellTest, ShortcutsAndEscapeReachAnOpenDialogFirst) {
    frame();
    // An extra frame follows the press before the focus is checked.
    press("F", toolkit::ModCtrl);
    frame();
    EXPECT_TRUE(shell->Search().Editor.Focused());
    // The point (700,700) lies right of the 272 dp sidebar, so the click takes focus away from the
    // search field.
    hl.Click({700, 700});  // focus elsewhere
    frame();
    EXPECT_FALSE(shell->Search().Editor.Focused());

    press(",", toolkit::ModCtrl);
    ASSERT_TRUE(shell->SettingsShowing());
    press("F", toolkit::ModCtrl);  // ignored on the settings page
    press("Escape");
    // Several frames are drawn after Escape, so that any focus left pending by the ignored Ctrl+F
    // would have shown up by the check below.
    frame();
    frame();
    frame();
    EXPECT_FALSE(shell->SettingsShowing());
    EXPECT_FALSE(shell->Search().Editor.Focused());

    // While connected, Ctrl+Shift+C opens the dialog. The settings page is opened first so that
    // the dialog-first rule of Escape can be observed.
    state.Status.State = "connected";
    press(",", toolkit::ModCtrl);
    press("C", toolkit::ModCtrl | toolkit::ModShift);
    EXPECT_TRUE(shell->DisconnectShowing());
    press("Escape");
    EXPECT_FALSE(shell->DisconnectShowing());
    EXPECT_TRUE(shell->SettingsShowing());  // the Escape closed the dialog and went no further
    press("Escape");
    EXPECT_FALSE(shell->SettingsShowing());
    // Ctrl+Shift+F is not Ctrl+F, so the field stays unfocused. The check below then confirms that
    // none of these keys dispatched an action.
    press("F", toolkit::ModCtrl | toolkit::ModShift);  // modifiers must match exactly
    frame();
    EXPECT_FALSE(shell->Search().Editor.Focused());
    EXPECT_EQ(runSpawned(), 0u);
}

TEST_F(ShellTest, HeroShortcutAsksWhileConnectedAndTogglesOtherwise) {
    struct Case {
        std::string state;
        bool asks;
    } cases[] = {{"connected", true}, {"reconnecting", true}, {"error", false}, {"disconnected", false},
                 {"connecting", false}};
    // Only the connected and reconnecting states ask for confirmation without dispatching
    // anything; the other states dispatch exactly one toggle action.
    for (const Case& c : cases) {
        state.Status.State = c.state;
        frame();
        press("C", toolkit::ModCtrl | toolkit::ModShift);
        EXPECT_EQ(shell->DisconnectShowing(), c.asks) << c.state;
        EXPECT_EQ(runSpawned(), c.asks ? 0u : 1u) << c.state;
        // Going home and pressing Escape resets the page and any open dialog, so one case cannot
        // carry over into the next.
        shell->ShowHome();
        press("Escape");
    }
}

TEST_F(ShellTest, OnlyTheDisconnectButtonDisconnects) {
    state.Status.State = "connected";
    frame();
    shell->ConfirmDisconnect();
    auto buttons = dialogButtons(frame());
    ASSERT_EQ(buttons.size(), 2u);
    click(centre(buttons[1]));  // "Stay Safe"
    EXPECT_FALSE(shell->DisconnectShowing());
    shell->ConfirmDisconnect();
    frame();
    // The point (20,20) is far from the centred dialog, so this click lands on the scrim.
    click({20, 20});  // the scrim
    EXPECT_FALSE(shell->DisconnectShowing());
    EXPECT_EQ(runSpawned(), 0u);

    shell->ConfirmDisconnect();
    frame();
    // The button rectangles measured in the first frame are reused; the dialog lays out in the
    // same place each time it opens.
    click(centre(buttons[0]));  // "Disconnect"
    EXPECT_FALSE(shell->DisconnectShowing());
    EXPECT_EQ(runSpawned(), 1u);
    // A further frame dispatches nothing, which shows the click acted exactly once.
    frame();
    EXPECT_EQ(runSpawned(), 0u);  // exactly one
}

TEST_F(ShellTest, SidebarRowsChooseTheirCountryAndRemovedRowsDoNothing) {
    auto tiles = pressables(frame(), 0, 272);
    // The auto card, four countries, the Settings row.
    ASSERT_EQ(tiles.size(), 6u);
    click(centre(tiles[2]));  // Germany
    ASSERT_EQ(runSpawned(), 1u);
    EXPECT_EQ(ctl->State().Selected, "DE");
    EXPECT_FALSE(ctl->State().AutoMode);

    state.AutoMode = false;
    state.Selected = "DE";
    frame();
    click(centre(tiles[0]));  // Fastest · Auto
    ASSERT_EQ(runSpawned(), 1u);
    EXPECT_TRUE(ctl->State().AutoMode);

    // The United States leaves the catalogue between the click and the frame that reads it.
    frame();
    // The click is queued and the United States is removed before the frame reads input. The
    // sidebar examines only the rows it lists now, so the stale click reaches no row.
    hl.Click(centre(tiles[4]));
    state.Locations.pop_back();
    frame();
    EXPECT_EQ(runSpawned(), 0u);

    // The Settings row is still at the place measured in the first frame, because the footer is
    // rigid at the bottom and only the flexed list above it shrank.
    click(centre(tiles[5]));
    EXPECT_TRUE(shell->SettingsShowing());
}

TEST_F(ShellTest, CatalogueErrorOffersTryAgain) {
    state.Locations.clear();
    state.LocationsError = "Couldn't load locations. Check your connection and try again.";
    // With no countries, the list holds the two headers and the empty state, so the clickable
    // regions are the auto card, Try Again and Settings.
    auto tiles = pressables(frame(), 0, 272);
    ASSERT_EQ(tiles.size(), 3u);  // the auto card stays, then Try Again and Settings
    click(centre(tiles[1]));
    EXPECT_EQ(runSpawned(), 1u);
}

TEST_F(ShellTest, SidebarIsExactly272dpAtEveryScale) {
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        // The window grows with the scale, so the layout in dp stays the same. The band of 300 dp
        // takes in the sidebar but not the home content.
        toolkit::Headless h(int(1120 * scale), int(740 * scale), scale, &th->Shaper);
        auto hits = h.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, gtx.Now); });
        float right = 0;
        for (const auto& r : pressables(hits, 0, 300 * scale)) right = std::max(right, r.Max.X);
        // The sidebar's cards end 12 dp before its edge.
        EXPECT_EQ(right, std::round(272 * scale) - std::round(12 * scale)) << scale;
    }
}

TEST_F(ShellTest, TinyWindowsStillLayOut) {
    state.Status.State = "connected";
    state.Error = "Something went wrong inside Korvane.";
    struct Size {
        int w, h;
    } sizes[] = {{0, 0}, {1, 1}, {50, 30}, {271, 719}, {300, 100}, {2000, 150}, {910, 620}};
    for (float scale : {1.0f, 1.5f}) {
        for (Size sz : sizes) {
            toolkit::Headless h(sz.w, sz.h, scale, &th->Shaper);
            auto draw = [&](toolkit::LayoutContext gtx) { shell->Layout(gtx, gtx.Now); };
            h.Frame(draw);
            shell->ConfirmDisconnect();
            h.Frame(draw);
            shell->ShowSettings();
            h.Frame(draw);
            shell->ShowHome();
            h.Click({float(sz.w) / 2, float(sz.h) / 2});
            h.Frame(draw);
            // Whatever the click hit, the route must stay home, because the snapshot never
            // changes.
            EXPECT_EQ(shell->CurrentRoute(), Route::RouteHome);
        }
    }
}

}  // namespace
}  // namespace korvane::gui::screen
