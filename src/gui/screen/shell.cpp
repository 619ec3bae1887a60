/*
 * Runs the app's root view: on each frame it takes a state snapshot, builds the shared Ctx, and
 * draws the screen for the snapshot's route. On the home route it draws the main screen. There the
 * dialogs take input first, then the keyboard shortcuts, then either the settings page or the
 * sidebar with home. The dialogs are drawn last, over everything else. page tracks which of home
 * and settings is showing, and the route can reset it.
 */
#include "gui/screen/shell.h"

#include "gui/icons/icons.h"
#include "gui/toolkit/input.h"

namespace korvane::gui::screen {

using app::Route;
using toolkit::LayoutContext;

Shell::Shell(theme::Theme& th, std::shared_ptr<app::Controller> ctl)
    : Th(th), Ctl(std::move(ctl)), sidebar(NewSidebar()) {
    // The disconnect question is built once here, whereas Settings builds its questions lazily.
    confirmation(disconnect, icons::Power, theme::Danger, "Disconnect VPN?",
                 "Your connection will no longer be protected.", {"Disconnect", kit::DialogDanger},
                 {"Stay Safe", kit::DialogSafe});
}

std::unique_ptr<Shell> NewShell(theme::Theme& th, std::shared_ptr<app::Controller> ctl) {
    return std::make_unique<Shell>(th, std::move(ctl));
}

void Shell::ShowHome() { page = pageHome; }

void Shell::ShowSettings() {
    // The page is scrolled to the top only when it is entered, so pressing Ctrl+, on the page
    // keeps the scroll position.
    if (page != pageSettings) settings.Show();
    page = pageSettings;
}

Dimensions Shell::Layout(LayoutContext gtx, toolkit::FrameTime now) {
    // A Snapshot hook wins over the controller, and initialState is used when neither is set.
    app::State state = Snapshot ? Snapshot() : Ctl ? Ctl->State() : app::initialState();
    Ctx ctx{.Th = Th,
            .Gtx = gtx,
            .State = state,
            .Ctl = Ctl.get(),
            .confirmDisconnect = [this] { disconnect.Open(); },
            .Now = now,
            .nav = this,
            .runner = &Actions};
    kit::Fill(gtx, theme::Background);
    route = state.Route();
    // Any route other than home resets the page, so returning after a login lands on home rather
    // than settings.
    if (route != Route::RouteHome) page = pageHome;
    switch (route) {
    case Route::RouteSplash: return splash.Layout(ctx);
    case Route::RouteUnreachable: return unreachable.Layout(ctx);
    case Route::RouteOnboarding: return onboarding.Layout(ctx);
    case Route::RouteLogin: return login.Layout(ctx);
    case Route::RouteHome: break;
    }
    return mainScreen(ctx);
}

Dimensions Shell::mainScreen(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    // Dialogs read their input first, so an Escape press closes an open one and goes no further.
    if (disconnect.Update(gtx)) do_(ctx, [](app::Controller& c, const base::Context& bg) { c.Disconnect(bg); });
    settings.updateDialogs(ctx);
    shortcuts(ctx);

    if (page == pageSettings) {
        settings.Layout(ctx);
    } else {
        // The sidebar is 272 dp wide, followed by a hairline, and home takes the rest of the
        // width.
        int side = gtx.Dp(272), height = gtx.Constraints.Max.Y;
        toolkit::Flex{toolkit::Axis::Horizontal}.Layout(gtx, {
            toolkit::Rigid([&](LayoutContext gtx) { return sidebar->Layout(ctx.With(sizedCtx(side, height, gtx))); }),
            toolkit::Rigid([&](LayoutContext gtx) { return kit::Hairline(gtx, false, height, theme::Border); }),
            toolkit::Flexed(1, [&](LayoutContext gtx) { return home.Layout(ctx.With(gtx)); }),
        });
    }
    // The dialogs are laid out after the page so they are drawn over it.
    disconnect.Layout(gtx, Th);
    settings.layoutDialogs(Th, gtx);
    return {gtx.Constraints.Max, 0};
}

void Shell::shortcuts(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    // A disabled context reads no keys at all.
    if (!gtx.Enabled()) return;
    toolkit::Source& in = *gtx.Source;
    toolkit::KeyEvent ev;
    // Each loop drains every matching event, but only presses act, so a release never repeats the
    // action.
    while (in.ReadKey({",", toolkit::ModCtrl}, &ev)) {
        if (ev.Press) ShowSettings();
    }
    while (in.ReadKey({"C", uint8_t(toolkit::ModCtrl | toolkit::ModShift)}, &ev)) {
        if (ev.Press) heroTapped(ctx);
    }
    while (in.ReadKey({"F", toolkit::ModCtrl}, &ev)) {
        // Search is focused only on the home page, where the sidebar is drawn.
        if (ev.Press && page == pageHome) sidebar->Search->Focus(gtx);
    }
    while (in.ReadKey({"Escape", toolkit::ModNone}, &ev)) {
        // Escape goes home only when no question is open. An open question has already taken the
        // key in its Update.
        if (ev.Press && !disconnect.Showing() && !settings.modal()) page = pageHome;
    }
}

}  // namespace korvane::gui::screen
