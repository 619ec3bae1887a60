// The setup commands a supervisor runs: service status/start/stop/restart, install [--start], uninstall.
// The installed mark and the flags to serve with live in the state directory (service.json); a running
// service is one whose socket answers.
#pragma once

#include <string>
#include <vector>

namespace korvane::sim {

// `args` starts with the command word ("service", "install" or "uninstall"). Prints what happened and
// returns the exit status: 0 on success, 1 on failure, 2 on a wrong command line.
int Setup(const std::vector<std::string>& args);

}  // namespace korvane::sim
