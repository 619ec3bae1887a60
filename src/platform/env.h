// The environment as the layout and token rules read it: a view from a variable's name to its value.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvane::platform {

// Returns the value of one environment variable, or the empty text when it is unset. Rules that depend on the
// environment take a view, so they can be computed for any environment (and for the other platform's rules).
using EnvView = std::function<std::string(std::string_view name)>;

// The process environment, read afresh on every call (nothing is cached).
std::string Getenv(std::string_view name);
EnvView ProcessEnv();

// Sets one variable of the process environment (inherited by children started afterwards). Not safe while
// other threads read the environment.
void Setenv(std::string_view name, std::string_view value);

}  // namespace korvane::platform
