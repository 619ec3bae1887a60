/*
 * Converts between UTF-8 text and file-system paths, choosing at compile time between UTF-16
 * conversion for wide-character paths and a plain byte copy for narrow ones.
 */
#include "platform/path.h"

#include "platform/utf16.h"

#include <type_traits>

namespace korvane::platform {

namespace fs = std::filesystem;

// Wide paths are UTF-16 (Windows); narrow ones are bytes, already UTF-8.
constexpr bool kWidePaths = std::is_same_v<fs::path::value_type, wchar_t>;

fs::path FilePath(std::string_view utf8) {
    if constexpr (kWidePaths) {
        std::u16string w = ToUTF16(utf8);
        // Each char16_t unit is copied as one wchar_t, so surrogate pairs pass through as two
        // units.
        return fs::path(std::wstring(w.begin(), w.end()));
    } else {
        return fs::path(std::string(utf8));
    }
}

std::string PathText(const fs::path& path) {
    if constexpr (kWidePaths) {
        const auto& w = path.native();
        return FromUTF16(std::u16string(w.begin(), w.end()));
    } else {
        return path.string();
    }
}

}  // namespace korvane::platform
