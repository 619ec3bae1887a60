// The settings page of the main screen: it fills the window without the sidebar and gathers who is signed in,
// the VPN preferences, the update state with its actions, the help links and signing out. Its two
// confirmations (signing out, installing an update) are fed input and drawn by the shell on every frame of
// the main screen, whichever page shows, so that Escape reaches an open one before the shortcuts.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/screen.h"

#include <array>

namespace korvane::gui::screen {

class Settings {
public:
    // Scrolls the page back to the top (the shell does it when the page is opened from the home page).
    void Show();
    // Whether one of the two confirmations is showing.
    bool modal() const;
    // Handles the page's input and draws it.
    Dimensions Layout(const Ctx& ctx);
    // Feeds this frame's input to the two confirmations and starts the confirmed action.
    void updateDialogs(const Ctx& ctx);
    // Draws the confirmations that are open over everything else.
    void layoutDialogs(theme::Theme& th, toolkit::LayoutContext gtx);
    // The update row's action: nothing while a check or install runs; the confirmation when an update is
    // available or waits for a restart; otherwise a check.
    void updateTapped(const Ctx& ctx);
    // Opens the sign-out confirmation, as the "Sign Out" row does.
    void ConfirmSignOut();
    // Opens the update confirmation, as the update row does while an update waits.
    void ConfirmUpdate();
    bool SignOutShowing() const { return confirmSignOut.Showing(); }
    bool UpdateShowing() const { return confirmUpdate.Showing(); }

private:
    // Builds the two confirmations once.
    void init();
    void handleInput(const Ctx& ctx);
    Dimensions topBar(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions sheet(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions identity(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions account(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions vpn(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions appSection(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions linkRows(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions session(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions footer(const Ctx& ctx, toolkit::LayoutContext gtx);

    kit::Pressable back;
    kit::Scroll scroll;
    kit::Pressable signOut;
    kit::Pressable location;
    kit::Toggle autoRec;
    kit::Pressable update;
    kit::Pressable dismiss;
    kit::Pressable dismissError;
    std::array<kit::Pressable, 4> links;
    kit::Dialog confirmSignOut;
    kit::Dialog confirmUpdate;
    bool ready = false;
};

// The sign-out confirmation: "Sign Out?", its danger action and "Cancel".
void signOutDialog(kit::Dialog& d);

}  // namespace korvane::gui::screen
