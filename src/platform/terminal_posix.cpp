/*
 * POSIX answers to the terminal questions: isatty and the TIOCGWINSZ ioctl for a descriptor, and
 * the locale variables for UTF-8. Console writing and binary mode do nothing here.
 */
#include "platform/terminal.h"

#include "base/ascii.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace korvane::platform {

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool UnicodeOK(const EnvView& env) {
    if (!env("WT_SESSION").empty()) return true;
    // The locale variables in the order the C library consults them for the character set.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = base::AsciiLower(env(name));
        if (value.empty()) continue;
        // The first non-empty variable decides alone, so LC_ALL=C with LANG=en_US.UTF-8 gives
        // false. Lower-casing first lets "UTF-8", "utf-8" and "utf8" all match.
        return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
    }
    return false;
}

bool UnicodeOK() { return UnicodeOK(ProcessEnv()); }

int TerminalWidth(int fd) {
    winsize ws{};
    // A descriptor that is not a terminal, such as a pipe, fails this ioctl and gives 0.
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return 0;
    return ws.ws_col;
}

bool WriteConsoleText(int, std::string_view) { return false; }

void UseBinaryOutput(int) {}

}  // namespace korvane::platform
