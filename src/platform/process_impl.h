// The per-platform halves of RunHidden (process_posix.cpp, process_windows.cpp).
#pragma once

#include "platform/process.h"

namespace korvane::platform {

// The program to start: as given when it names a path, else found with LookPath.
base::Result<std::string> resolveProgram(const std::string& program);

// Runs the program at `path` as RunHidden describes, until it ends or ctx does (the time limit included).
Output runHidden(const base::Context& ctx, const std::string& path, const std::vector<std::string>& args);

}  // namespace korvane::platform
