/*
 * Reads and sets process environment variables through the C library; an unset variable and an
 * empty one both read as an empty string.
 */
#include "platform/env.h"

#include <cstdlib>

namespace korvane::platform {

std::string Getenv(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? std::string(v) : std::string();
}

EnvView ProcessEnv() { return [](std::string_view name) { return Getenv(name); }; }

// The final argument 1 makes setenv overwrite a value already set.
void Setenv(std::string_view name, std::string_view value) {
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

}  // namespace korvane::platform
