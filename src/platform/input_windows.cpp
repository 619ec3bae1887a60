#include "platform/input.h"

#include "platform/win32.h"

#include <io.h>

#include <chrono>

namespace korvane::platform {

namespace {

using namespace std::chrono_literals;

// A console delivers a whole line per read, as UTF-16. Ctrl-C ends a pending read by itself; any other end
// of the context cancels it from the cancelling thread.
base::Result<std::optional<std::string>> readConsoleLine(const base::Context& ctx, HANDLE h) {
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    win32::Handle thread(self);
    auto reg = ctx.OnCancel([&thread] { CancelSynchronousIo(thread.get()); });
    std::wstring line;
    for (;;) {
        if (auto err = ctx.Err()) return err;
        wchar_t buf[256];
        DWORD n = 0;
        if (!ReadConsoleW(h, buf, 256, &n, nullptr)) {
            if (auto err = ctx.Err()) return err;
            DWORD code = GetLastError();
            if (code == ERROR_OPERATION_ABORTED) continue;
            return win32::SystemError("read input", code);
        }
        if (n == 0) {
            if (auto err = ctx.Err()) return err;
            if (line.empty()) return std::optional<std::string>();
            break;
        }
        line.append(buf, n);
        if (line.back() == L'\n') break;
    }
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    return std::optional<std::string>(win32::Narrow(line));
}

// A pipe cannot be waited on: look for a byte every few milliseconds, so an end of the context is noticed.
// Bytes are taken one at a time, so nothing after the line is consumed.
base::Result<std::optional<std::string>> readByteLine(const base::Context& ctx, HANDLE h, bool pipe) {
    std::string line;
    for (;;) {
        if (pipe) {
            DWORD avail = 0;
            if (!PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr)) {
                if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer closed it: end of input
                // A pipe that cannot be peeked at (Wine's view of a Unix pipe): plain blocking reads.
                pipe = false;
                continue;
            }
            if (avail == 0) {
                if (auto err = ctx.Sleep(10ms)) return err;
                continue;
            }
        } else if (auto err = ctx.Err()) {
            return err;
        }
        char c;
        DWORD n = 0;
        if (!ReadFile(h, &c, 1, &n, nullptr)) {
            DWORD code = GetLastError();
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
            return win32::SystemError("read input", code);
        }
        if (n == 0) break;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return std::optional<std::string>(std::move(line));
        }
        line += c;
    }
    if (line.empty()) return std::optional<std::string>();
    if (line.back() == '\r') line.pop_back();
    return std::optional<std::string>(std::move(line));
}

}  // namespace

base::Result<std::optional<std::string>> ReadLine(const base::Context& ctx, int fd) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) return base::New("read input: no such file");
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) return readConsoleLine(ctx, h);
    return readByteLine(ctx, h, GetFileType(h) == FILE_TYPE_PIPE);
}

}  // namespace korvane::platform
