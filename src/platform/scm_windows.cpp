#include "platform/scm.h"

#include <windows.h>

#include <string>

namespace korvane::platform {

namespace {

std::string systemMessage(DWORD code) {
    char buf[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                             sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == '.')) --n;
    return n > 0 ? std::string(buf, n) : "error " + std::to_string(code);
}

}  // namespace

base::Error OpenServiceForQuery(std::string_view name) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return base::Errorf("connect to the service manager: {}", systemMessage(GetLastError()));
    }
    std::wstring wide(name.begin(), name.end());
    SC_HANDLE svc = OpenServiceW(manager, wide.c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
    if (svc == nullptr) {
        CloseServiceHandle(manager);
        return base::New("the Korvane service is not installed");
    }
    CloseServiceHandle(svc);
    CloseServiceHandle(manager);
    return {};
}

}  // namespace korvane::platform
