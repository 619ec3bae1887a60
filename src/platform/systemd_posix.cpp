/*
 * Linux answers to the systemd queries: a fixed list of unit directories, a search for a unit file
 * through them in order, and a run of systemctl show found on PATH and bounded by a two-second
 * deadline, its failures turned into "systemctl: ..." errors.
 */
#include "platform/systemd.h"

#include "platform/process.h"

#include <chrono>
#include <filesystem>

namespace korvane::platform {

namespace {

constexpr auto kSystemctlTimeout = std::chrono::seconds(2);

}  // namespace

const std::vector<std::string>& SystemUnitDirs() {
    static const std::vector<std::string> dirs = {"/etc/systemd/system", "/run/systemd/system",
                                                  "/usr/local/lib/systemd/system", "/usr/lib/systemd/system",
                                                  "/lib/systemd/system"};
    return dirs;
}

std::string FindUnitFile(std::string_view unit, const std::vector<std::string>& dirs) {
    for (const auto& dir : dirs) {
        std::filesystem::path p = std::filesystem::path(dir) / unit;
        std::error_code ec;
        // The error_code overload keeps an unreadable directory from throwing: it counts as not
        // holding the unit, and the search moves on to the next one.
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}

bool HaveSystemctl() { return LookPath("systemctl").has_value(); }

base::Result<std::string> SystemctlShow(std::string_view unit, std::string_view properties) {
    auto program = LookPath("systemctl");
    // A missing systemctl reports the lookup's own error, wrapped as "systemctl: <reason>".
    if (!program) return base::Wrap(program.error(), "systemctl: {}", program.error());
    auto out = RunHidden(base::Background(), *program,
                         {"show", "--property=" + std::string(properties), "--", std::string(unit)}, kSystemctlTimeout);
    // The deadline is tested before the general error, so a hang reads "systemctl: timed out"
    // instead of a wrapped deadline error.
    if (base::Is(out.err, base::DeadlineExceeded)) return base::New("systemctl: timed out");
    if (out.err) return base::Wrap(out.err, "systemctl: {}", out.err);
    return std::move(out.text);
}

}  // namespace korvane::platform
