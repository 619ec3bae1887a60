// Shell completion scripts and the manual page, generated from the command tree. Hidden commands and hidden
// flags are left out of all of them.
#pragma once

#include "cli/tree.h"

#include <string>

namespace korvane::cli {

std::string BashCompletion(const Command& root);
std::string ZshCompletion(const Command& root);
std::string FishCompletion(const Command& root);
std::string PowerShellCompletion(const Command& root);

// The manual page in roff (man(7)) for section 1.
std::string ManPage(const Command& root);

}  // namespace korvane::cli
