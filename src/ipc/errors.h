// The control plane's sentinel errors, which callers tell apart with base::Is; the service's own error
// records are ipc::Error (records.h).
#pragma once

#include "base/error.h"

#include <cstddef>

namespace korvane::ipc {

// No service listens at the endpoint: "korvaned is not reachable".
extern const base::Error ErrUnreachable;
// The event stream went silent: "event stream stalled".
extern const base::Error ErrStreamStalled;
// A reply body longer than kMaxReplyBody: "reply too large".
extern const base::Error ErrReplyTooLarge;

// The longest reply body a client reads (the event stream, which never ends, is read line by line instead).
// The largest real reply, the locations list, is a few KiB.
inline constexpr size_t kMaxReplyBody = 4u << 20;

}  // namespace korvane::ipc
