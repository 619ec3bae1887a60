#include "platform/env.h"

#include <windows.h>

#include <vector>

namespace korvane::platform {

namespace {

std::wstring widen(std::string_view s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string narrow(const wchar_t* s, size_t len) {
    if (len == 0) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(len), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::string Getenv(std::string_view name) {
    const std::wstring wname = widen(name);
    std::vector<wchar_t> buf(256);
    for (;;) {
        DWORD n = GetEnvironmentVariableW(wname.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};  // unset (or empty)
        if (n < buf.size()) return narrow(buf.data(), n);
        buf.resize(n);  // n is the size needed, terminator included
    }
}

Env ProcessEnv() { return [](std::string_view name) { return Getenv(name); }; }

}  // namespace korvane::platform
