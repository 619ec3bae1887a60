// Proving that something accepts connections at an address: a socket connect bounded by a context.
#pragma once

#include "base/context.h"
#include "base/error.h"

#include <string_view>

namespace korvane::discover {

// Connects a socket to `addr` over `scheme` ("unix": a path; "tcp": "host:port") and closes it at once.
// The connect ends when it succeeds, fails, or ctx ends (cancel or deadline), whichever comes first.
// Errors read "dial unix /x.sock: connect: no such file or directory"; when ctx ended they wrap its error;
// "npipe" fails with "named pipes are not supported on this platform; use unix:".
base::Error connectOnce(const base::Context& ctx, std::string_view scheme, std::string_view addr);

// Whether err comes from a socket whose permissions refused this user (EACCES or EPERM on connect).
bool connectDenied(const base::Error& err);

}  // namespace korvane::discover
