/*
 * Defines the control plane's three sentinel errors, each with its fixed text.
 */
#include "ipc/errors.h"

namespace korvane::ipc {

const base::Error ErrUnreachable = base::Sentinel("korvaned is not reachable");
const base::Error ErrStreamStalled = base::Sentinel("event stream stalled");
const base::Error ErrReplyTooLarge = base::Sentinel("reply too large");

}  // namespace korvane::ipc
