// The help text of a command, as `--help` and the help command print it: what it does, its usage lines,
// aliases, subcommands and flags.
#pragma once

#include "cli/tree.h"

#include <string>

namespace korvane::cli {

// Help of a command as `--help` prints it.
std::string Help(const Invocation& inv);

}  // namespace korvane::cli
