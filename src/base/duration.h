// Durations written the Go way, as users type them in flags: "30s", "1m30s", "1.5h", "250ms", "0".
#pragma once

#include "base/error.h"

#include <chrono>
#include <string_view>

namespace korvane::base {

// A signed sequence of decimal numbers, each with an optional fraction and a unit ("ns", "us", "µs", "ms",
// "s", "m", "h"); "0" alone needs no unit. Errors: `time: invalid duration "x"`, `time: missing unit in
// duration "1"`, `time: unknown unit "d" in duration "1d"`.
Result<std::chrono::nanoseconds> ParseDuration(std::string_view text);

}  // namespace korvane::base
