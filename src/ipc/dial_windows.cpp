// Connections on Windows: named pipes; Unix-domain sockets are refused.
#include "ipc/conn.h"

#include "platform/win32.h"

namespace korvane::ipc {

namespace win32 = platform::win32;

base::Result<Conn> DialUnix(const base::Context&, std::string_view) {
    return base::New("unix sockets are not supported on Windows; use npipe:");
}

bool StillOpen(Conn::Impl& conn) {
    if (!conn.pipe || !conn.pipe->is_open()) return false;
    DWORD available = 0;
    return PeekNamedPipe(conn.pipe->native_handle(), nullptr, 0, nullptr, &available, nullptr) && available == 0;
}

namespace {

// The failure to open the pipe at `path`. A missing pipe always reads "the system cannot find the file
// specified", whatever the system's language: callers recognise a service that is not there by that text.
base::Error openFailure(const std::string& path, DWORD code) {
    std::error_code ec(static_cast<int>(code), std::system_category());
    std::string reason;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        reason = "the system cannot find the file specified";
        break;
    case ERROR_ACCESS_DENIED:
        ec = std::make_error_code(std::errc::permission_denied);
        reason = "access is denied";
        break;
    default:
        reason = win32::SystemMessage(code);
    }
    return base::Make(PathError{"open", path, ec, std::move(reason)});
}

}  // namespace

// Opens \\.\pipe\<name> for overlapped reading and writing, letting the server neither identify nor
// impersonate us. While every instance is busy, tries again every 10 ms until ctx ends (its error).
base::Result<Conn> DialPipe(const base::Context& ctx, std::string_view name) {
    const std::string path = std::string(R"(\\.\pipe\)") + std::string(name);
    const std::wstring wpath = win32::Wide(path);
    for (;;) {
        HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            auto impl = std::make_unique<Conn::Impl>();
            impl->net = "npipe";
            impl->addr = path;
            boost::system::error_code ec;
            impl->pipe.emplace(impl->io);
            impl->pipe->assign(h, ec);
            if (ec) {
                CloseHandle(h);
                return base::Errorf("open {}: {}", path, ec.message());
            }
            return Conn(std::move(impl));
        }
        DWORD code = GetLastError();
        if (code != ERROR_PIPE_BUSY) return openFailure(path, code);
        if (auto err = ctx.Sleep(std::chrono::milliseconds(10))) return err;
    }
}

}  // namespace korvane::ipc
