/*
 * Builds the Windows service control manager's console commands and describes the service from one
 * probe: whether the injected opener can open it for query.
 */
#include "service/scm.h"

#include "paths/rules.h"

namespace korvane::service {

namespace {
constexpr std::string_view kServiceKey = R"(HKLM\SYSTEM\CurrentControlSet\Services\korvaned)";
}

std::string scmCommand(std::string_view op, std::string_view systemLogDir) {
    if (op == OpStart) return "Start-Service korvaned";
    if (op == OpStop) return "Stop-Service korvaned";
    if (op == OpRestart) return "Restart-Service korvaned";
    if (op == OpStatus) return "Get-Service korvaned";
    if (op == OpLogs) return "Get-Content -Wait " + paths::join(paths::Rules::Windows, systemLogDir, "korvaned.log");
    return {};
}

base::Result<Report> scmProvider::describe() {
    Report r;
    r.Info.Kind = kind();
    r.Info.Scope = scope();
    // Any open failure, whether the service is missing or access is denied, reports not-installed
    // with the opener's text as Detail.
    if (base::Error err = open_()) {
        r.Info.Status = StatusNotInstalled;
        r.Info.Detail = err.Text();
    } else {
        // A successful open only proves the service exists, and no running state is read, so the
        // status stays unknown.
        r.Info.Status = StatusUnknown;
        r.Info.Path = kServiceKey;
    }
    return r;
}

std::string scmProvider::path() { return installed() ? std::string(kServiceKey) : std::string(); }

}  // namespace korvane::service
