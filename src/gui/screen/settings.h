// The settings page of the main screen: it fills the window without the sidebar. Its two confirmations
// (signing out, installing an update) are fed input and drawn by the shell on every frame of the main
// screen, whichever page shows, so that Escape reaches an open one before the shortcuts.
//
// For now the page shows its top bar (back button and title) and a note in place of its sections.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/screen.h"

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
    void layoutDialogs(theme::Theme& th, ui::Context gtx);

private:
    // Builds the two confirmations once.
    void init();

    kit::Pressable back;
    kit::Scroll scroll;
    kit::Dialog confirmSignOut;
    kit::Dialog confirmUpdate;
    bool ready = false;
};

}  // namespace korvane::gui::screen
