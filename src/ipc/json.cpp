/*
 * Indent -1 gives single-line text, and the replace handler keeps bad UTF-8 from throwing.
 */
#include "ipc/json.h"

namespace korvane::ipc {

std::string DumpJSON(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace korvane::ipc
