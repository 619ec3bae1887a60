// Encoding one Unicode code point as UTF-8.
#pragma once

#include <string>

namespace korvane::base {

// Appends the UTF-8 form of code point `c` (at most U+10FFFF) to `out`.
void AppendUTF8(std::string& out, char32_t c);

}  // namespace korvane::base
