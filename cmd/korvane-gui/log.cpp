#include "log.h"

#include "base/time.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>

namespace korvane::guientry {

void logLine(std::string_view message) {
    // The local wall-clock time, as the standard logger writes it.
    const base::Time now = base::Time::Now();
    const std::chrono::sys_seconds wall{std::chrono::seconds(now.Unix() + base::LocalOffset(now))};
    std::string line = fmt::format("{:%Y/%m/%d %H:%M:%S} {}\n", wall, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace korvane::guientry
