// The simulator's command line: the flags of the service itself, and where everything lives.
#pragma once

#include "base/error.h"
#include "options.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::sim {

// Where the simulator lives: --root (exported as KORVANE_ROOT so restarts and background starts inherit it),
// else KORVANE_ROOT, else the current user's layout; each with the KORVANE_ overrides. `endpoint` (an
// endpoint text, empty: the layout's) must name a unix socket, or a TCP address, which is then listened on
// as with --tcp beside the layout's unix socket. `admin` (empty: the socket path + ".admin").
struct Where {
    Paths paths;
    std::string tcp;   // from a tcp: endpoint
    std::string root;  // the root directory when one is in use
};
base::Result<Where> ResolvePaths(const std::string& root, const std::string& endpoint, const std::string& admin);

// Parses the flags of the service (everything after the program name, an optional leading "serve"
// included). `exitCode` is set (and the options are not to be used) when the command line asked for help or
// was wrong; the text has then been printed.
struct ParsedServe {
    Options options;
    int exitCode = -1;
};
ParsedServe ParseServe(const std::vector<std::string>& args);

// Whether "HOST:PORT" names this computer alone: a 127.x.x.x or ::1 address, "localhost" or no host.
bool Loopback(std::string_view hostPort);

// The long help of the whole program.
std::string HelpText();

}  // namespace korvane::sim
