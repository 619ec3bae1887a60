/*
 * Sums the calling thread's kernel and user times into nanoseconds; a failed query yields zero.
 */
#include "platform/cputime.h"

#include <windows.h>

namespace korvane::platform {

std::chrono::nanoseconds ThreadCPUTime() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return {};
    // Rebuilds each 64-bit tick count from its two 32-bit halves.
    auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);  // in units of 100 ns
}

}  // namespace korvane::platform
