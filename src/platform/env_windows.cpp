/*
 * Reads and sets environment variables through the wide-character Windows calls, converting names
 * and values between UTF-8 and UTF-16.
 */
#include "platform/env.h"

#include "platform/win32.h"

#include <vector>

namespace korvane::platform {

std::string Getenv(std::string_view name) {
    const std::wstring wname = win32::Wide(name);
    std::vector<wchar_t> buf(256);
    for (;;) {
        // When the value fits, the call returns its length without terminator; otherwise it
        // returns the size needed. A 300-character value first returns 301, the buffer grows to
        // 301, and the second call returns 300.
        DWORD n = GetEnvironmentVariableW(wname.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};  // unset (or empty)
        if (n < buf.size()) return win32::Narrow(std::wstring_view(buf.data(), n));
        buf.resize(n);  // n is the size needed, terminator included
    }
}

EnvView ProcessEnv() { return [](std::string_view name) { return Getenv(name); }; }

void Setenv(std::string_view name, std::string_view value) {
    SetEnvironmentVariableW(win32::Wide(name).c_str(), win32::Wide(value).c_str());
}

}  // namespace korvane::platform
