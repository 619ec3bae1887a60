/*
 * Turns a Windows error code into the system's sentence for it, in the program's message style:
 * lower-case first letter, no final full stop or line break.
 */
#include "platform/win32.h"

#include "base/ascii.h"

#include <cctype>

namespace korvane::platform::win32 {

std::string SystemMessage(DWORD code) {
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buf),
                             0, nullptr);
    std::string text;
    // FormatMessageW returns the length in characters without the terminator, and that length
    // sizes the view.
    if (n > 0 && buf != nullptr) text = Narrow(std::wstring_view(buf, n));
    if (buf != nullptr) LocalFree(buf);
    // Trims any run of trailing CR, LF, full stops and spaces, so "The system cannot find the file
    // specified.\r\n" ends in "specified".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    // An unknown code, or a message made only of those characters, gives "error <code>".
    if (text.empty()) return "error " + std::to_string(code);
    text[0] = base::AsciiLower(text[0]);
    return text;
}

}  // namespace korvane::platform::win32
