// Until the platform has its icon backend: no notification area and no other instance.
#include "gui/tray/tray.h"

namespace korvane::gui::tray {

base::Result<std::unique_ptr<Tray>> Tray::New(Handlers) { return ErrNoNotificationArea; }

bool Wake() { return false; }

}  // namespace korvane::gui::tray
