// Running the simulated service in the foreground.
#pragma once

#include "options.h"

#include <string>
#include <vector>

namespace korvane::sim {

// Serves until SIGINT/SIGTERM (exit status 0), a crash fault (status 70) or a restart, which executes
// `argv` again after the downtime and so never returns. Start-up failures print a line and return 1.
int Serve(Options options, const std::vector<std::string>& argv);

// The path of this program's executable (links resolved).
std::string SelfPath();

// The pid file of a running service: the runtime directory's korvaned.pid.
std::string PidFile(const Paths& p);

}  // namespace korvane::sim
