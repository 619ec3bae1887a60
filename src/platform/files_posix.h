// What the POSIX half of the seam shares about private logs (files_posix.cpp, process_posix.cpp).
#pragma once

#include <string>

namespace korvane::platform {

// Opens the log at `path` for appending as AppendPrivateLog describes (0600, never through a symbolic link,
// close-on-exec); -1 with errno set when it cannot be opened.
int openPrivateLog(const std::string& path);

}  // namespace korvane::platform
