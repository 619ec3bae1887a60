/*
 * Formats byte counts in 1024 steps and durations as hh:mm:ss.
 */
#include "gui/app/format.h"

#include <fmt/format.h>

namespace korvane::gui::app {

std::string Bytes(int64_t n) {
    // Counts below 1024, negatives included, print as whole bytes; negatives print as 0.
    if (n < 1024) return fmt::format("{} bytes", n < 0 ? 0 : n);
    static constexpr const char* units[] = {"", "KB", "MB", "GB", "TB"};
    double v = static_cast<double>(n);
    int i = 0;
    // Example: 1536 gives v=1.5, i=1, so "1.5 KB". The cap at TB means 2^50 bytes prints "1024
    // TB".
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    // The no-decimal form is chosen on the value itself, so 99.95 KB prints as "100.0 KB".
    if (v >= 100) return fmt::format("{:.0f} {}", v, units[i]);
    return fmt::format("{:.1f} {}", v, units[i]);
}

std::string Elapsed(const base::Time& since, const base::Time& now) {
    if (since.IsZero()) return "00:00:00";
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.Sub(since)).count();
    if (secs < 0) secs = 0;
    // Hours are not wrapped. For example, 3725 seconds gives "01:02:05".
    return fmt::format("{:02d}:{:02d}:{:02d}", secs / 3600, secs / 60 % 60, secs % 60);
}

}  // namespace korvane::gui::app
