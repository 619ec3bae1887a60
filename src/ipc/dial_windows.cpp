// Connections on Windows: named pipes; Unix-domain sockets are refused.
#include "ipc/conn.h"

#include <windows.h>

#include <thread>

namespace korvane::ipc {

base::Result<Conn> DialUnix(const base::Context&, std::string_view) {
    return base::New("unix sockets are not supported on Windows; use npipe:");
}

namespace {

std::wstring widen(std::string_view s) {
    std::wstring w(MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()));
    return w;
}

std::string systemText(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

}  // namespace

bool StillOpen(Conn::Impl& conn) {
    if (!conn.pipe || !conn.pipe->is_open()) return false;
    DWORD available = 0;
    return PeekNamedPipe(conn.pipe->native_handle(), nullptr, 0, nullptr, &available, nullptr) && available == 0;
}

// Opens \\.\pipe\<name> for overlapped reading and writing, letting the server neither identify nor
// impersonate us. While every instance is busy, tries again every 10 ms until ctx ends (its error).
base::Result<Conn> DialPipe(const base::Context& ctx, std::string_view name) {
    const std::string path = std::string(R"(\\.\pipe\)") + std::string(name);
    const std::wstring wpath = widen(path);
    for (;;) {
        HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            auto impl = std::make_unique<Conn::Impl>();
            impl->net = "npipe";
            impl->addr = path;
            impl->pipe.emplace(impl->io, h);
            return Conn(std::move(impl));
        }
        DWORD code = GetLastError();
        if (code != ERROR_PIPE_BUSY) {
            return base::Make(PathError{"open", path, {static_cast<int>(code), std::system_category()},
                                        systemText(code)});
        }
        if (auto err = ctx.Sleep(std::chrono::milliseconds(10))) return err;
    }
}

}  // namespace korvane::ipc
