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
    std::function<gui::app::State(gui::ui::Time start)> State;
    // Widget state to set up on the shell (a search text, an open dialog); may be empty.
    std::function<void(gui::screen::Shell&)> Setup;
};

const std::vector<ScreenPreview>& ScreenPreviews();
// The preview with that name, or null.
const ScreenPreview* FindScreenPreview(std::string_view name);

// A shell showing the preview's snapshot (fixed at start), with its set-up applied.
std::unique_ptr<gui::screen::Shell> PreviewShell(gui::theme::Theme& th, const ScreenPreview& p, gui::ui::Time start);

}  // namespace korvane::gallery
