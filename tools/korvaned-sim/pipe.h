// Named-pipe instances for the simulator's listeners (Windows builds only).
#pragma once

#include "base/error.h"

#include <windows.h>

#include <string>

namespace korvane::sim {

// Creates one more listening instance of the pipe \\.\pipe\<name> for overlapped byte I/O, open to the
// current user and LocalSystem only and refusing remote clients. `first`: fail when the pipe already exists
// (another service serves that name).
base::Result<HANDLE> NewPipeInstance(const std::string& name, bool first);

// Starts waiting for a client on `pipe`: ERROR_IO_PENDING while waiting (completion through `ov`),
// ERROR_SUCCESS when a client is already connected, or the failure.
DWORD ConnectPipe(HANDLE pipe, OVERLAPPED* ov);

}  // namespace korvane::sim
