/*
 * Creates the listening instances of a named pipe, all sharing one security descriptor that is
 * built once on first use and kept until the process exits. ConnectPipe starts the overlapped wait
 * for a client and folds "already connected" into success, so callers only distinguish pending,
 * connected and failed.
 */
#include "pipe.h"

#include "platform/user.h"
#include "platform/win32.h"

#include <sddl.h>

namespace korvane::sim {

namespace win32 = platform::win32;

namespace {

// Full access for the user running the simulator and for LocalSystem, nobody else (a protected DACL, so
// nothing is inherited). Falls back to the system's default pipe security when the SID cannot be read.
class Security {
public:
    // An empty SID or a failed conversion leaves sd_ null, and get() then yields nullptr, which
    // means the system's default pipe security.
    Security() {
        const std::string sid = platform::CurrentUser().sid;
        if (sid.empty()) return;
        // "D:P" makes the DACL protected; the two ACEs grant generic-all to LocalSystem and to the
        // current user's SID.
        const std::wstring sddl = win32::Wide("D:P(A;;GA;;;SY)(A;;GA;;;" + sid + ")");
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd_, nullptr)) {
            attrs_ = {sizeof(SECURITY_ATTRIBUTES), sd_, FALSE};
        }
    }
    ~Security() {
        // The descriptor is allocated by the conversion call and must be released with LocalFree.
        if (sd_) LocalFree(sd_);
    }
    SECURITY_ATTRIBUTES* get() { return sd_ ? &attrs_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR sd_ = nullptr;
    SECURITY_ATTRIBUTES attrs_{};
};

}  // namespace

base::Result<HANDLE> NewPipeInstance(const std::string& name, bool first) {
    // Built once and reused for every instance.
    static Security security;
    const std::wstring path = win32::Wide(R"(\\.\pipe\)" + name);
    // Byte mode with 64 KiB buffers each way and unlimited instances, so a new instance can be
    // added for each waiting client.
    HANDLE h = CreateNamedPipeW(path.c_str(),
                                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                PIPE_UNLIMITED_INSTANCES, 64 * 1024, 64 * 1024, 0, security.get());
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // With FILE_FLAG_FIRST_PIPE_INSTANCE an existing pipe of that name makes creation fail,
        // which is reported as another service holding the name.
        if (first && (code == ERROR_ACCESS_DENIED || code == ERROR_PIPE_BUSY)) {
            return base::Errorf("another service is already listening at npipe:{}", name);
        }
        return win32::SystemError("listen on npipe:" + name, code);
    }
    return h;
}

DWORD ConnectPipe(HANDLE pipe, OVERLAPPED* ov) {
    if (ConnectNamedPipe(pipe, ov)) return ERROR_SUCCESS;
    DWORD code = GetLastError();
    // ERROR_PIPE_CONNECTED means a client connected between creation and this call, which counts
    // as connected; ERROR_IO_PENDING and real failures are passed through.
    return code == ERROR_PIPE_CONNECTED ? ERROR_SUCCESS : code;
}

}  // namespace korvane::sim
