// Read-only questions to systemd about a unit: what the service-manager hints need on Linux.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// The directories systemd loads system units from, in its order of precedence.
const std::vector<std::string>& SystemUnitDirs();

// The path of `unit`'s file in the first of `dirs` that holds it, or the empty text.
std::string FindUnitFile(std::string_view unit, const std::vector<std::string>& dirs);

// The output of `systemctl show --property=<properties> -- <unit>` ("Name=value" lines). systemctl runs as
// RunHidden starts a program (no shell, no input, its error output with the rest), for at most two seconds.
// Errors: systemctl missing, ended by a signal, exiting with a non-zero status (as when systemd is not
// running), or "systemctl: timed out".
base::Result<std::string> SystemctlShow(std::string_view unit, std::string_view properties);

// Whether the systemctl program is on the executable search path.
bool HaveSystemctl();

}  // namespace korvane::platform
