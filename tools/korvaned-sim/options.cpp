/*
 * Turns command-line text into option values: durations are trimmed, must not be negative and are
 * rounded to whole milliseconds, and update modes are matched by their exact lowercase names.
 */
#include "options.h"

#include "base/duration.h"
#include "base/gofmt.h"

namespace korvane::sim {

base::Result<Duration> ParseDuration(std::string_view text) {
    auto d = base::ParseDuration(base::TrimSpace(text));
    if (!d) return d.error();
    // The error quotes the text as given, blanks included.
    if (d->count() < 0) return base::Errorf("time: negative duration {}", base::Quote(text));
    // Rounds to the nearest millisecond: "1.6ms" becomes 2ms and "1.5s" becomes 1500ms.
    return std::chrono::round<Duration>(*d);
}

std::string_view UpdateModeName(UpdateMode m) {
    switch (m) {
    case UpdateMode::Restart: return "restart";
    case UpdateMode::Pending: return "pending";
    case UpdateMode::Command: return "command";
    case UpdateMode::Stale: return "stale";
    case UpdateMode::Fail: return "fail";
    }
    // Reached only for a value outside the enum.
    return "restart";
}

base::Result<UpdateMode> ParseUpdateMode(std::string_view text) {
    // Matching goes through UpdateModeName, so the names parsed and the names printed never
    // differ.
    for (auto m : {UpdateMode::Restart, UpdateMode::Pending, UpdateMode::Command, UpdateMode::Stale, UpdateMode::Fail}) {
        if (UpdateModeName(m) == text) return m;
    }
    return base::Errorf("unknown update mode {}: want restart, pending, command, stale or fail", base::Quote(text));
}

}  // namespace korvane::sim
