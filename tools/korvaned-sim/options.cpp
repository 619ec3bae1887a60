#include "options.h"

#include "base/gofmt.h"

#include <cctype>
#include <cmath>

namespace korvane::sim {

base::Result<Duration> ParseDuration(std::string_view text) {
    auto invalid = [&] { return base::Errorf("invalid duration {}", base::Quote(text)); };
    std::string_view s = base::TrimSpace(text);
    if (s == "0") return Duration(0);
    if (s.empty()) return invalid();
    double total = 0;
    while (!s.empty()) {
        size_t i = 0;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
        if (i == 0) return invalid();
        double value = 0;
        try {
            value = std::stod(std::string(s.substr(0, i)));
        } catch (...) {
            return invalid();
        }
        s.remove_prefix(i);
        size_t j = 0;
        while (j < s.size() && !std::isdigit(static_cast<unsigned char>(s[j])) && s[j] != '.') ++j;
        std::string_view unit = s.substr(0, j);
        s.remove_prefix(j);
        double ms;
        if (unit == "h") ms = 3600e3;
        else if (unit == "m") ms = 60e3;
        else if (unit == "s") ms = 1e3;
        else if (unit == "ms") ms = 1;
        else if (unit == "us" || unit == "µs") ms = 1e-3;
        else if (unit == "ns") ms = 1e-6;
        else return invalid();
        total += value * ms;
    }
    return Duration(static_cast<int64_t>(std::llround(total)));
}

std::string_view UpdateModeName(UpdateMode m) {
    switch (m) {
    case UpdateMode::Restart: return "restart";
    case UpdateMode::Pending: return "pending";
    case UpdateMode::Command: return "command";
    case UpdateMode::Stale: return "stale";
    case UpdateMode::Fail: return "fail";
    }
    return "restart";
}

base::Result<UpdateMode> ParseUpdateMode(std::string_view text) {
    for (auto m : {UpdateMode::Restart, UpdateMode::Pending, UpdateMode::Command, UpdateMode::Stale, UpdateMode::Fail}) {
        if (UpdateModeName(m) == text) return m;
    }
    return base::Errorf("unknown update mode {}: want restart, pending, command, stale or fail", base::Quote(text));
}

}  // namespace korvane::sim
