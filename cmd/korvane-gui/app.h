// The application task: the controller, the screen shell, the notification-area icon and the windows.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "gui/theme/theme.h"
#include "mainloop.h"

#include <string>

namespace korvane::guientry {

// Runs the application until it ends: "Quit" from the icon, the end of ctx (an interrupt), or the window
// closing while there is no icon. Closing the window while the icon exists keeps everything running until
// the icon asks for a window again. Windows are opened through loop, on the main thread. Returns the error
// of a window that could not be opened or ended with one, after the same ordered clean-up as always.
base::Error run(const base::Context& ctx, gui::theme::Theme& th, const std::string& endpoint, MainLoop& loop);

}  // namespace korvane::guientry
