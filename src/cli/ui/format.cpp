/*
 * Turns byte counts and second counts into the short texts the printer shows.
 */
#include "cli/ui/format.h"

#include <fmt/format.h>

namespace korvane::cli::ui {

std::string Bytes(int64_t n) {
    // Negative counts also take this branch and print as bytes, e.g. "-5 B".
    if (n < 1024) return fmt::format("{} B", n);
    int64_t div = 1024;
    int exp = 0;
    // Each pass divides once more by 1024 while the whole quotient is still at least 1024. exp
    // stops at 5 so the letter stays within "KMGTPE". For INT64_MAX, q starts at 2^53, five passes
    // bring div to 2^60, and the result is "8.0 EiB".
    for (int64_t q = n / 1024; q >= 1024 && exp < 5; q /= 1024) {
        div *= 1024;
        ++exp;
    }
    return fmt::format("{:.1f} {}iB", static_cast<double>(n) / static_cast<double>(div), "KMGTPE"[exp]);
}

std::string Duration(int64_t s) {
    if (s < 60) return fmt::format("{}s", s);
    if (s < 3600) return fmt::format("{}m {}s", s / 60, s % 60);
    // 90061 s is 1 day with 3661 s left, which is 1 whole hour: "1d 1h".
    if (s >= 86400) return fmt::format("{}d {}h", s / 86400, s % 86400 / 3600);
    return fmt::format("{}h {}m", s / 3600, s % 3600 / 60);
}

}  // namespace korvane::cli::ui
