// The per-platform halves of RunHidden (process_posix.cpp, process_windows.cpp), and the POSIX spawn the
// other starters of the seam share.
#pragma once

#include "platform/process.h"

namespace korvane::platform {

// The program to start: as given when it names a path, else found with LookPath.
base::Result<std::string> resolveProgram(const std::string& program);

// Runs the program at `path` as RunHidden describes, until it ends or ctx does (the time limit included).
Output runHidden(const base::Context& ctx, const std::string& path, const std::vector<std::string>& args);

// POSIX only. Starts the program at `path` in a session of its own and does not wait for it: no shell, default signal
// handling and an empty signal mask, stdin from /dev/null, stdout and stderr to `out` (-1: /dev/null). The
// child is reaped in the background when it ends. Error: it could not be started ("exec: %q: <reason>").
base::Error spawnDetached(const std::string& path, const std::vector<std::string>& args, int out);

}  // namespace korvane::platform
