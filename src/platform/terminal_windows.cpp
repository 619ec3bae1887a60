/*
 * Windows answers to the terminal questions, each through the console API on the OS handle behind
 * a C runtime descriptor. It uses the console mode to detect a terminal, the visible window of the
 * screen buffer for width, WriteConsoleW for text and _setmode for binary output.
 */
#include "platform/terminal.h"

#include "platform/win32.h"

#include <fcntl.h>
#include <io.h>

namespace korvane::platform {

namespace {

// _get_osfhandle gives INVALID_HANDLE_VALUE for a descriptor with no handle, which callers either
// test or let the console call reject.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

bool IsTerminal(int fd) {
    HANDLE h = handleOf(fd);
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
    // A console that refuses escape sequences (an old console host) would print them raw: not a terminal.
    return SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool UnicodeOK(const EnvView& env) { return !env("WT_SESSION").empty(); }

// The locale variables play no part here. A console output code page of UTF-8 also counts.
bool UnicodeOK() { return UnicodeOK(ProcessEnv()) || GetConsoleOutputCP() == CP_UTF8; }

int TerminalWidth(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(handleOf(fd), &info)) return 0;
    // The width is that of the visible window, not the buffer: Left 0 and Right 119 give 120
    // columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool WriteConsoleText(int fd, std::string_view utf8) {
    HANDLE h = handleOf(fd);
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
    const std::wstring text = win32::Wide(utf8);
    // WriteConsoleW may write fewer characters than asked, so the loop resumes after those
    // written. A failure or a zero count stops it, yet the result stays true because the
    // descriptor was a console.
    for (size_t done = 0; done < text.size();) {
        DWORD n = 0;
        if (!WriteConsoleW(h, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr) || n == 0) {
            break;
        }
        done += n;
    }
    return true;
}

void UseBinaryOutput(int fd) { _setmode(fd, _O_BINARY); }

}  // namespace korvane::platform
