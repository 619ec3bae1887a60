// Screen previews: the window's shell laid out over a fixed snapshot, with no controller and no service
// behind it, one named state at a time ("home-connected", "sidebar-search", …).
#pragma once

#include "gui/app/state.h"
#include "gui/screen/shell.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::gallery {

struct ScreenPreview {
    std::string Name;
    std::string About;
    float Width = 1120, Height = 740;  // dp
    // The snapshot, given the time the preview starts.
    std::function<gui::app::State(gui::toolkit::FrameTime start)> State;
    // Widget state to set up on the shell (a search text, an open dialog); may be empty.
    std::function<void(gui::screen::Shell&)> Setup;
};

const std::vector<ScreenPreview>& ScreenPreviews();
// The states of the splash, unreachable, onboarding, sign-in and settings screens.
void AddEntryPreviews(std::vector<ScreenPreview>& v);

// Signed in, the service reachable, the tunnel down, a catalogue loaded, automatic choice.
gui::app::State signedIn();
// A frame time as the service's instants.
base::Time at(gui::toolkit::FrameTime t);

// The preview with that name, or null.
const ScreenPreview* FindScreenPreview(std::string_view name);

// A shell showing the preview's snapshot (fixed at start), with its set-up applied.
std::unique_ptr<gui::screen::Shell> PreviewShell(gui::theme::Theme& th, const ScreenPreview& p,
                                                 gui::toolkit::FrameTime start);

}  // namespace korvane::gallery
