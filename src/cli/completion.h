// Shell completion scripts, generated from the command tree.
#pragma once

#include "cli/tree.h"

#include <string>

namespace korvane::cli {

std::string BashCompletion(const Command& root);
std::string ZshCompletion(const Command& root);
std::string FishCompletion(const Command& root);
std::string PowerShellCompletion(const Command& root);

}  // namespace korvane::cli
