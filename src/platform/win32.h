// Helpers shared by the Windows implementations of the seam (*_windows.cpp) and the named-pipe transport.
// Windows builds only: it includes windows.h.
#pragma once

#include "base/error.h"
#include "platform/utf16.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace korvane::platform::win32 {

// UTF-8 to the API's wide strings and back (wchar_t is UTF-16 on Windows).
inline std::wstring Wide(std::string_view utf8) {
    std::u16string s = ToUTF16(utf8);
    return std::wstring(s.begin(), s.end());
}
inline std::string Narrow(std::wstring_view wide) {
    return FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// The system's sentence for an error code, in UTF-8, first letter lower-cased and without the final full
// stop and line break ("the system cannot find the file specified"), as the rest of our messages read.
std::string SystemMessage(DWORD code);

// An error "<what>: <system's sentence>".
inline base::Error SystemError(std::string_view what, DWORD code) {
    return base::Errorf("{}: {}", what, SystemMessage(code));
}

// A kernel handle, closed on scope exit.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    ~Handle() { reset(); }

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    HANDLE release() { return std::exchange(h_, nullptr); }
    void reset() {
        if (h_) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

}  // namespace korvane::platform::win32
