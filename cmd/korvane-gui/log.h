// The program's log: lines on standard error with the local date and time in front
// ("2026/01/02 15:04:05 korvane-gui: …").
#pragma once

#include <string_view>

namespace korvane::guientry {

void logLine(std::string_view message);

}  // namespace korvane::guientry
