// Directories that only this user controls: where this user's service listens, and where the desktop
// application keeps its single-instance lock and socket. Another user who could create, replace or write
// such a directory first could listen in it in the service's place and answer this user's programs.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>

namespace korvane::platform {

// A directory that someone else can change: "unsafe directory".
extern const base::Error ErrUnsafeDir;

// Makes sure `dir` is a directory only this user controls. When it is missing it is created with mode 0700
// (not its parents, which are the system's). An existing one must be a directory (not a symbolic link),
// owned by this user and writable by nobody else. Errors: "unsafe directory <dir>: <why>" wrapping
// ErrUnsafeDir ("it belongs to uid N, not to this user (uid M)", "it is writable by other users (mode
// 0777)", "it is a symbolic link", "it is not a directory"); "create <dir>: <reason>" when it cannot be
// created (a missing parent, say). On Windows, where these directories are under the user's profile and
// so already the user's alone, it only creates a missing one and refuses a file in its place ("it is not a
// directory").
base::Error EnsurePrivateDir(const std::string& dir);

// What a person can do about an unsafe runtime directory: "Remove it, or set XDG_RUNTIME_DIR to a
// directory only you can write to." ("Remove it." on Windows).
std::string_view UnsafeDirAdvice();

}  // namespace korvane::platform
