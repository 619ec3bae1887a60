// The Windows notification-area icon's parts that tests reach into (Windows builds only).
#pragma once

#include "gui/tray/tray.h"

#include <windows.h>

#include <shellapi.h>

namespace korvane::gui::tray {

// The messages of the hidden "KorvaneTray" window. Another instance posts wakeMessage; quitMessage is
// accepted from other programs on the desktop (tools, installers) to end the application.
inline constexpr UINT callbackMessage = WM_APP + 1;  // the icon's events
inline constexpr UINT modelMessage = WM_APP + 2;     // Set stored a different model
inline constexpr UINT wakeMessage = WM_APP + 3;      // open the window
inline constexpr UINT quitMessage = WM_APP + 4;      // run the Quit handler

// The notification area's entry point, Shell_NotifyIconW; tests put a recorder in its place before New.
using NotifyIconFunc = BOOL (*)(DWORD message, NOTIFYICONDATAW* data);
extern NotifyIconFunc notifyIcon;

// The icon's pop-up menu for a model: "Open Korvane" (id 1, the default item), a separator, the toggle item
// (id 2, greyed unless CanToggle), a separator, "Quit" (id 3). Null when the menu cannot be made; the caller
// destroys it.
HMENU trayMenu(const Model& model);

}  // namespace korvane::gui::tray
