// File-system paths from and to the UTF-8 texts the rest of the program keeps them in. On Windows a path
// built straight from a narrow string would be read in the system's ANSI code page, so every path the
// program opens goes through FilePath.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::platform {

std::filesystem::path FilePath(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

}  // namespace korvane::platform
