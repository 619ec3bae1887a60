// What a terminal can show: whether a stream is one, whether it takes non-ASCII text, how wide it is.
#pragma once

#include "platform/env.h"

namespace korvane::platform {

// Whether the file descriptor is an interactive terminal. On Windows a console counts only when it takes
// virtual-terminal sequences (switched on here when it does not yet).
bool IsTerminal(int fd);

// Whether the terminal shows non-ASCII glyphs correctly: WT_SESSION is non-empty (Windows Terminal), or the
// character set of the locale is UTF-8 (the first non-empty of LC_ALL, LC_CTYPE and LANG names it; on
// Windows, the console's output code page is 65001).
bool UnicodeOK();
bool UnicodeOK(const EnvView& env);  // the same decision for a given environment (no code-page check)

// The terminal window's width in columns, or 0 when it cannot be read.
int TerminalWidth(int fd);

// Writes UTF-8 text to the file descriptor when it is a Windows console, as UTF-16, so it shows correctly
// whatever the console's code page. False when it is not a console (always on POSIX): the caller writes the
// bytes itself.
bool WriteConsoleText(int fd, std::string_view utf8);

// Writes "\n" to the file descriptor as it is. On Windows the C runtime's text mode would turn it into "\r\n";
// nothing changes elsewhere.
void UseBinaryOutput(int fd);

}  // namespace korvane::platform
