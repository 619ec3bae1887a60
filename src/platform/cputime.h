// Processor time spent by the calling thread, for the window's frame figures.
#pragma once

#include <chrono>

namespace korvane::platform {

// The processor time (user and system) the calling thread has used since it started.
std::chrono::nanoseconds ThreadCPUTime();

}  // namespace korvane::platform
