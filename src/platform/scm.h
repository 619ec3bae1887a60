// Read-only questions to the Windows service control manager (Windows builds only).
#pragma once

#include "base/error.h"

#include <string_view>

namespace korvane::platform {

// Connects to this computer's service control manager with the connect right only, opens the service `name`
// with the rights to query its configuration and status, and closes both handles at once.
// Errors: "connect to the service manager: %w" with the system's reason; "the Korvane service is not
// installed" when the service cannot be opened (missing, or this account may not query it).
base::Error OpenServiceForQuery(std::string_view name);

}  // namespace korvane::platform
