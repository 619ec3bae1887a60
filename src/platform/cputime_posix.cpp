/*
 * Reads the calling thread's CPU-time clock and adds its seconds and nanoseconds into one
 * duration.
 */
#include "platform/cputime.h"

#include <ctime>

namespace korvane::platform {

std::chrono::nanoseconds ThreadCPUTime() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace korvane::platform
