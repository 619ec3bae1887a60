#include "platform/browser.h"

#include "platform/process.h"
#include "platform/win32.h"

namespace korvane::platform {

base::Error OpenURL(const std::string& url) {
    // "rundll32 url.dll,FileProtocolHandler URL": the shell's own handler picks the browser. The URL is one
    // quoted argument of a program we name by its full path, so nothing in it is read as a command.
    wchar_t dir[MAX_PATH];
    UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return win32::SystemError("rundll32", GetLastError());
    std::wstring program = std::wstring(dir, n) + L"\\rundll32.exe";
    std::wstring line = L"\"" + program + L"\" url.dll,FileProtocolHandler " + win32::Wide(CommandLineArg(url));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
                        nullptr, nullptr, &si, &pi)) {
        return win32::SystemError("rundll32", GetLastError());
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

}  // namespace korvane::platform
