// Installed fonts as the system registers them: the values of the "Fonts" key, machine-wide and per user,
// name each face ("Inter Semi Bold (TrueType)") and its file, relative to the system font folder or a full
// path.
#include "platform/fonts.h"
#include "platform/win32.h"

#include <cstdlib>
#include <vector>

namespace korvane::platform {

namespace {

constexpr wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

std::string fontFolder() {
    wchar_t dir[MAX_PATH];
    UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "C:\\Windows\\Fonts\\";
    return win32::Narrow(std::wstring_view(dir, n)) + "\\Fonts\\";
}

// A registered file name: a bare name lives in the system font folder.
std::string fontPath(const std::string& file) {
    const bool absolute = (file.size() > 2 && file[1] == ':') || file.starts_with("\\\\");
    return absolute ? file : fontFolder() + file;
}

// Calls visit(name, file) for every value of the Fonts key under root.
template <typename Visit>
void eachRegistered(HKEY root, Visit&& visit) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::vector<wchar_t> name(16384), data(MAX_PATH * 2);
    for (DWORD i = 0;; i++) {
        DWORD nameLen = static_cast<DWORD>(name.size()), type = 0;
        DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        LONG r = RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                               &dataBytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        std::wstring_view value(data.data(), dataBytes / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.remove_suffix(1);
        visit(win32::Narrow(std::wstring_view(name.data(), nameLen)), win32::Narrow(value));
    }
    RegCloseKey(key);
}

// Of two weights equally far from the one asked for, the heavier serves normal and heavier text, the
// lighter serves light text.
bool nearer(int candidate, int best, int want) {
    int dc = std::abs(candidate - want), db = std::abs(best - want);
    if (dc != db) return dc < db;
    return want >= 400 ? candidate > best : candidate < best;
}

}  // namespace

std::optional<FontFace> FindFont(std::string_view family, int weight) {
    std::optional<FontFace> best;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        eachRegistered(root, [&](const std::string& name, const std::string& file) {
            int index = 0;
            auto w = RegisteredFontWeight(name, family, &index);
            if (w && !file.empty() && (!best || nearer(*w, best->Weight, weight))) {
                best = FontFace{fontPath(file), index, *w};
            }
        });
    }
    return best;
}

// Every Windows has Segoe UI; without it the application's own faces serve.
std::optional<FontFace> LastResortFont() { return FindFont("Segoe UI", 400); }

}  // namespace korvane::platform
