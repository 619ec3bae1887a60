#include "platform/memory.h"

namespace korvane::platform {

// The Windows heap decommits large free blocks by itself.
void TrimHeap() {}

}  // namespace korvane::platform
