/*
 * Maps operations to systemctl and tail commands, and reads the service's state from `systemctl
 * show` text through the injected queries. installed() and path() each ask show for one property
 * and fall back to the unit-file lookup. describe() calls path() first, so a unit file can keep
 * the service counted when systemd gives no answer.
 */
#include "service/systemd.h"

#include "base/gofmt.h"
#include "paths/rules.h"

#include <charconv>

namespace korvane::service {

std::string systemdCommand(std::string_view op, std::string_view systemLogDir) {
    // Start, stop and restart share one form because the op text is also the systemctl verb.
    if (op == OpStart || op == OpStop || op == OpRestart) return "sudo systemctl " + std::string(op) + " korvaned";
    if (op == OpStatus) return "systemctl status korvaned";
    if (op == OpLogs) return "tail -f " + paths::join(paths::Rules::Posix, systemLogDir, "korvaned.log");
    return {};
}

std::map<std::string, std::string, std::less<>> parseShow(std::string_view text) {
    std::map<std::string, std::string, std::less<>> out;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        size_t eq = line.find('=');
        // Lines without '=' or with an empty name are skipped. Only the value is trimmed, which
        // drops a trailing '\r', and emplace keeps the first of any duplicate names.
        if (eq == std::string_view::npos || eq == 0) continue;
        out.emplace(std::string(line.substr(0, eq)), std::string(base::TrimSpace(line.substr(eq + 1))));
    }
    return out;
}

bool systemdProvider::installed() {
    // A failed show, or a LoadState other than "loaded" (such as "not-found"), leaves the answer
    // to whether a unit file exists.
    if (auto out = q_.show("LoadState")) {
        auto props = parseShow(*out);
        if (auto it = props.find("LoadState"); it != props.end() && it->second == "loaded") return true;
    }
    return !q_.unitFile().empty();
}

std::string systemdProvider::path() {
    if (auto out = q_.show("FragmentPath")) {
        auto props = parseShow(*out);
        if (auto it = props.find("FragmentPath"); it != props.end() && !it->second.empty()) return it->second;
    }
    return q_.unitFile();
}

base::Result<Report> systemdProvider::describe() {
    Report r;
    r.Info.Kind = kind();
    r.Info.Scope = scope();
    r.Info.Path = path();
    auto out = q_.show("LoadState,ActiveState,SubState,MainPID,UnitFileState");
    if (!out) {
        // Without show output, a known path means installed but in an unknown state, and no path
        // means not installed.
        r.Info.Status = r.Info.Path.empty() ? StatusNotInstalled : StatusUnknown;
        r.Notes.push_back(out.error().Text());
        return r;
    }
    auto props = parseShow(*out);
    auto get = [&](std::string_view k) {
        auto it = props.find(k);
        return it == props.end() ? std::string() : it->second;
    };
    const std::string active = get("ActiveState");
    // LoadState alone does not decide not-installed: a non-empty path keeps the service counted,
    // and the ActiveState checks below apply.
    if (get("LoadState") != "loaded" && r.Info.Path.empty()) {
        r.Info.Status = StatusNotInstalled;
    } else if (active == "active" || active == "reloading" || active == "deactivating") {
        r.Info.Status = StatusRunning;
    } else if (active == "inactive" || active == "failed") {
        r.Info.Status = StatusStopped;
    } else {
        r.Info.Status = StatusUnknown;
    }
    r.Info.Enabled = get("UnitFileState") == "enabled";
    const std::string pid = get("MainPID");
    // from_chars leaves PID at 0 when MainPID is missing or not a number.
    std::from_chars(pid.data(), pid.data() + pid.size(), r.Info.PID);
    r.Info.Detail = active.empty() ? std::string() : active + " (" + get("SubState") + ")";
    return r;
}

}  // namespace korvane::service
