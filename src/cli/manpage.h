// kvctl's manual page, generated from the command tree. Hidden commands and hidden flags are left out.
#pragma once

#include "cli/tree.h"

#include <string>

namespace korvane::cli {

// The manual page in roff (man(7)) for section 1.
std::string ManPage(const Command& root);

}  // namespace korvane::cli
