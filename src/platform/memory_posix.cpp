#include "platform/memory.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvane::platform {

void TrimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);  // also releases free pages inside the heap, not only at its top
#endif
}

}  // namespace korvane::platform
