// Opening a web page with the system's URL handler.
#pragma once

#include "base/error.h"

#include <string>

namespace korvane::platform {

// Starts the system's URL handler for `url` ("xdg-open URL" on Linux) without a shell and without waiting
// for it; the URL is passed as one argument and never interpreted. Callers validate the URL first. Fails
// only when the handler could not be started.
base::Error OpenURL(const std::string& url);

}  // namespace korvane::platform
