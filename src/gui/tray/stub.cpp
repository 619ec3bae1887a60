// Placeholder until the icon is built: no notification area, no other instance, an empty model.
#include "gui/tray/tray.h"

namespace korvane::gui::tray {

const base::Error ErrNoNotificationArea = base::Sentinel("no notification area on this platform");

base::Result<std::unique_ptr<Tray>> Tray::New(Handlers) { return ErrNoNotificationArea; }

bool Wake() { return false; }

Model ModelFor(const app::State&, base::Time) { return {}; }

}  // namespace korvane::gui::tray
