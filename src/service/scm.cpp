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
    r.info.kind = kind();
    r.info.scope = scope();
    if (base::Error err = open_()) {
        r.info.status = StatusNotInstalled;
        r.info.detail = err.Text();
    } else {
        r.info.status = StatusUnknown;
        r.info.path = kServiceKey;
    }
    return r;
}

std::string scmProvider::path() { return installed() ? std::string(kServiceKey) : std::string(); }

}  // namespace korvane::service
