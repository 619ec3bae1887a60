// The shell: the root of the window's content. Every frame it takes one copy of the controller's snapshot,
// picks the screen of the snapshot's route, builds the frame's Ctx and handles what belongs to no single
// screen: the two pages of the main screen (home with the sidebar, and settings), the confirmation before
// disconnecting, and the keyboard shortcuts:
//
//   Ctrl+,        the settings page
//   Ctrl+Shift+C  the big button: ask to disconnect while connected, otherwise toggle
//   Ctrl+F        focus the sidebar's search field (home page only)
//   Escape        back to the home page, unless a dialog is showing: then it closes the dialog
//
// The shell never talks to the service: every action goes to the controller through do_. One shell serves
// every window the program opens, so pages, dialogs, search text and scroll positions survive closing and
// reopening the window. It is used by the drawing thread only.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/home.h"
#include "gui/screen/login.h"
#include "gui/screen/onboarding.h"
#include "gui/screen/screen.h"
#include "gui/screen/settings.h"
#include "gui/screen/sidebar.h"
#include "gui/screen/splash.h"
#include "gui/screen/unreachable.h"

#include <memory>

namespace korvane::gui::screen {

class Shell final : public Nav {
public:
    Shell(theme::Theme& th, std::shared_ptr<app::Controller> ctl);

    theme::Theme& Th;
    // The one controller of the process; absent when the shell shows a fixed snapshot.
    std::shared_ptr<app::Controller> Ctl;
    // The snapshot each frame starts from: the controller's, unless set (previews of fixed states).
    std::function<app::State()> Snapshot;
    // Where actions run.
    Runner Actions;

    // Draws one frame over the whole of gtx's constraints; now is the frame's time.
    Dimensions Layout(toolkit::LayoutContext gtx, toolkit::FrameTime now);

    void ShowHome() override;
    // Opens the settings page; arriving from the home page starts it at the top.
    void ShowSettings() override;
    // Opens the disconnect confirmation.
    void ConfirmDisconnect() { disconnect.Open(); }

    // The sidebar's search field.
    kit::SearchField& Search() { return *sidebar->Search; }
    // What the last frame showed.
    app::Route CurrentRoute() const { return route; }
    bool SettingsShowing() const { return page == pageSettings; }
    bool DisconnectShowing() const { return disconnect.Showing(); }
    // The screens whose widget state previews and tests set up.
    Login& LoginScreen() { return login; }
    Onboarding& OnboardingScreen() { return onboarding; }
    Settings& SettingsScreen() { return settings; }

private:
    enum page { pageHome, pageSettings };

    Dimensions mainScreen(const Ctx& ctx);
    void shortcuts(const Ctx& ctx);

    Splash splash;
    Unreachable unreachable;
    Onboarding onboarding;
    Login login;
    Home home;
    Settings settings;
    std::unique_ptr<Sidebar> sidebar;
    enum page page = pageHome;
    kit::Dialog disconnect;
    app::Route route = app::Route::RouteSplash;
};

// A shell for the theme and controller, with the sidebar and the disconnect confirmation built.
std::unique_ptr<Shell> NewShell(theme::Theme& th, std::shared_ptr<app::Controller> ctl);

}  // namespace korvane::gui::screen
