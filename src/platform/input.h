// Reading a line that a person types, without outliving the command that asked for it.
#pragma once

#include "base/context.h"
#include "base/error.h"

#include <optional>
#include <string>

namespace korvane::platform {

// Reads one line from the file descriptor, without its line break (and a "\r" before it). Returns nullopt at
// the end of input with nothing read. Ends early with ctx's error when ctx ends (an interrupt); other read
// failures are returned as errors. Reads byte by byte, so nothing after the line is consumed.
base::Result<std::optional<std::string>> ReadLine(const base::Context& ctx, int fd);

}  // namespace korvane::platform
