// The program's entry point into its commands.
#pragma once

#include "base/context.h"
#include "cli/tree.h"
#include "cli/ui/stream.h"

namespace korvane::cli {

// Parses the command line (without the program name), runs the command under ctx and returns the exit
// status: 0 on success or when ctx was cancelled (nothing more is printed), 2 when the service is not
// reachable, 1 for any other failure. Failures are printed only here, on standard error, as one result line
// with the failure glyph and any further lines plain, between empty lines; never with usage text.
int Execute(const base::Context& ctx, const Args& argv);

// The same on given streams (standard input stays the process's).
int Execute(const base::Context& ctx, const Args& argv, ui::Stream& out, ui::Stream& err);

}  // namespace korvane::cli
