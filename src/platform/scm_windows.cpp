/*
 * Checks that a named service can be opened for querying: connects to the local service manager,
 * opens the service, then closes every handle it opened.
 */
#include "platform/scm.h"

#include "platform/win32.h"

namespace korvane::platform {

base::Error OpenServiceForQuery(std::string_view name) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) return win32::SystemError("connect to the service manager", GetLastError());
    SC_HANDLE svc = OpenServiceW(manager, win32::Wide(name).c_str(), SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
    if (svc == nullptr) {
        CloseServiceHandle(manager);
        return base::New("the Korvane service is not installed");
    }
    CloseServiceHandle(svc);
    CloseServiceHandle(manager);
    return {};
}

}  // namespace korvane::platform
