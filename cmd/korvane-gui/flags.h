// The desktop application's command line, in the platform's standard flag syntax: one or two leading
// dashes; a value after a blank or an equals sign (for the boolean flag only after an equals sign);
// parsing stops at the first argument that is not a flag, and after "--".
//
//   -endpoint string   daemon endpoint, e.g. tcp:127.0.0.1:7749 (development; normally resolved)
//   -version           print the version and exit
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::guientry {

struct Flags {
    std::string Endpoint;  // default: $KORVANE_ENDPOINT; empty: find the service
    bool Version = false;
};

struct Parsed {
    enum Outcome { Ok, Help, Failed } outcome = Ok;
    std::string error;              // Failed: "flag provided but not defined: -x", …
    std::vector<std::string> rest;  // the arguments after the flags
};

// Parses args (without the program name) into flags, whose values on entry are the defaults. "-h" and
// "-help" ask for help unless defined.
Parsed parseFlags(std::span<const std::string> args, Flags& flags);

// The flag list as printed for help and after an error: "Usage of korvane-gui:" and one entry per flag,
// with its default when that is not empty.
std::string usage(const Flags& defaults);

}  // namespace korvane::guientry
