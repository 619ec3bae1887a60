// Files the programs keep for themselves: read whole, replaced atomically, and private logs appended to.
// Paths are UTF-8 texts; on Windows they reach the system as UTF-16 through the one converter (utf16.h).
//
// Access: on POSIX new directories are owner-only and files get the mode asked for. On Windows the mode does
// not apply: a new file or directory inherits the access of the directory it is made in, and the per-user
// directories under %LOCALAPPDATA% are already the user's alone.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>

namespace korvane::platform {

// Nothing exists at the path: "file does not exist".
extern const base::Error ErrNotExist;

// Reads a whole file. Errors: ErrNotExist (the error itself) when there is no file; otherwise "open <path>:
// <reason>" or "read <path>: <reason>".
base::Result<std::string> ReadWholeFile(const std::string& path);

// Creates `dir` and its missing parents, each new one with mode 0700; existing ones are left as they are.
// Errors: "mkdir <dir>: not a directory" when a file is in the way; "mkdir <dir>: <reason>".
base::Error MakePrivateDirs(const std::string& dir);

// Replaces the file at `path` (whose directory must exist) atomically: the data goes to a new temporary file
// ".tmp-<random>" beside it, created exclusively (never through a link someone planted), which is given
// `perm`, flushed to stable storage, closed and renamed over `path`; on POSIX the directory is flushed too.
// On failure the first error is returned ("create temporary file in <dir>: …", "write <tmp>: …", "chmod",
// "sync", "close", "rename <tmp>: …"), `path` keeps its old content and the temporary file is removed.
base::Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned perm);

// Appends `text` to the log file at `path`. On POSIX the file is created with mode 0600 and
// made so when it exists already (whatever the umask: a log holds sign-in codes), and it is never opened
// through a symbolic link. Error: "open <path>: <reason>" or "write <path>: <reason>".
base::Error AppendPrivateLog(const std::string& path, std::string_view text);

}  // namespace korvane::platform
