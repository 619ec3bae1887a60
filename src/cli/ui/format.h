// Byte counts and durations as the printer shows them.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::cli::ui {

// "1023 B", "1.5 KiB", "1024.0 KiB" (the unit changes only once the whole quotient reaches 1024), "1.0 MiB",
// up to EiB.
std::string Bytes(int64_t n);

// "59s", "1m 0s", "23h 59m", "1d 0h"; whole parts, truncated. Negative counts print as seconds.
std::string Duration(int64_t seconds);

}  // namespace korvane::cli::ui
