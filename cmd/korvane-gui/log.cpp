#include "log.h"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>

namespace korvane::guientry {

void logLine(std::string_view message) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    std::string line = fmt::format("{} {}\n", stamp, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace korvane::guientry
