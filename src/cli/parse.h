// Reading a command line against the command tree, with CLI11.
#pragma once

#include "base/error.h"
#include "cli/tree.h"

namespace korvane::cli {

// Parses `argv` (without the program name) and fills the flags' variables. Errors, worded as a user reads
// them: "unknown flag: --x", "unknown shorthand flag: 'x' in -x", "flag needs an argument: --endpoint",
// `invalid argument "x" for "--timeout" flag: ...`, `unknown command "x" for "kvctl"` (with a second line
// pointing at --help), "accepts at most 1 arg(s), received 2".
base::Result<Invocation> Parse(const Command& root, const Args& argv);

}  // namespace korvane::cli
