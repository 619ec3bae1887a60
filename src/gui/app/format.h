// Quantities as the window shows them.
#pragma once

#include "base/time.h"

#include <cstdint>
#include <string>

namespace korvane::gui::app {

// A byte count in powers of 1024: "1023 bytes", "1.5 KB", "100 KB", "5.0 TB"; negative counts show as 0.
std::string Bytes(int64_t n);

// Whole seconds from `since` to `now` as "hh:mm:ss" (hours may have more digits); "00:00:00" for a zero
// `since` or one in the future.
std::string Elapsed(const base::Time& since, const base::Time& now);

}  // namespace korvane::gui::app
