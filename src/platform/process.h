// Child processes: this program's own path, the executable search path, hidden children with a time limit and
// their combined output, and processes started with administrator approval.
#pragma once

#include "base/context.h"
#include "base/error.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform {

// The user declined the administrator prompt (pkexec exit 126 or 127 on Linux; ERROR_CANCELLED on Windows).
extern const base::Error ErrElevationDeclined;

// `arg` written for a Windows command line so that the started program's argument parser (the C runtime's,
// CommandLineToArgvW) reads it back unchanged: as it is when it holds no space, tab or double quote and is
// not empty; otherwise in double quotes, with backslashes doubled where they precede a quote.
std::string CommandLineArg(std::string_view arg);

// The path of the running executable, symbolic links resolved.
base::Result<std::string> Executable();

// The first executable regular file `name` in the absolute directories of PATH; empty and relative entries
// are skipped, so the working directory is never searched. A name holding a directory separator is checked
// as is. On Windows a name without an extension is also tried with each of PATHEXT's. Every program this
// system starts by name is found here. Error: "exec: %q: executable file not found in $PATH" (in %PATH% on
// Windows).
base::Result<std::string> LookPath(std::string_view name);

// Runs `program args` directly (no shell), hidden (no console on Windows), stdin from the null device,
// stdout and stderr collected together. The child is killed when `limit` passes or ctx ends.
// `err` is empty on exit status 0; otherwise "exit status N", "signal: NAME", the context's error
// (DeadlineExceeded for the time limit) when it was killed for that, or why it could not start.
// Output of the child's own children that outlive it is not waited for.
struct Output {
    std::string text;
    base::Error err;
};
Output RunHidden(const base::Context& ctx, const std::string& program, const std::vector<std::string>& args,
                 std::chrono::nanoseconds limit);

// Starts `program args` in the background and does not wait for it: detached from this process (its own
// session on POSIX; no console and its own process group on Windows), stdin from the null device, stdout and
// stderr appended to `logFile` (a private log, opened as AppendPrivateLog does: files.h). Errors: the log
// file or the program could not be opened or started.
base::Error StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& logFile);

// This process's id; whether the process `pid` is still running; asking it to end (SIGTERM on POSIX; on
// Windows, which has no such request for a console program, it is terminated with exit status 1).
int ProcessID();
bool ProcessAlive(int pid);
base::Error EndProcess(int pid);

// A process started with administrator approval, until it ends. Destroying it before it ended leaves it
// running (it runs as another user) and reaps it in the background.
class ElevatedProcess {
public:
    virtual ~ElevatedProcess() = default;
    // Whether it has ended.
    virtual base::Result<bool> Exited() = 0;
    // Its exit status once ended; ErrElevationDeclined when that status means the prompt was declined.
    virtual base::Result<int> ExitCode() = 0;
};

// Starts `program args` through the elevation tool (`tool`, default "pkexec", looked up on PATH), hidden, stdin
// from the null device. Errors: the tool could not be started (for example "exec: "pkexec": executable file
// not found in $PATH"). On Windows `tool` is not used: the shell's "runas" verb asks for approval (the call
// blocks while the prompt is shown) and ErrElevationDeclined is returned when the user declines it.
base::Result<std::unique_ptr<ElevatedProcess>> StartElevated(const std::string& program,
                                                             const std::vector<std::string>& args,
                                                             const std::string& tool = "");

}  // namespace korvane::platform
