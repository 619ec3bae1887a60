// Text conversion between UTF-8 (every string of this program) and UTF-16 (the Windows API's wide strings).
// Every conversion of the program goes through these two functions.
#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

// UTF-8 to UTF-16. Bytes that are not well-formed UTF-8 (stray continuation bytes, truncated or overlong
// sequences, encoded surrogates, values past U+10FFFF) become U+FFFD, one per maximal bad subpart.
std::u16string ToUTF16(std::string_view utf8);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string FromUTF16(std::u16string_view utf16);

}  // namespace korvane::platform
