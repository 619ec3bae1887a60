#include "platform/env.h"

#include <cstdlib>

namespace korvane::platform {

std::string Getenv(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? std::string(v) : std::string();
}

Env ProcessEnv() { return [](std::string_view name) { return Getenv(name); }; }

}  // namespace korvane::platform
