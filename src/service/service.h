// Questions to the system's service manager about the background service korvaned: whether it is installed,
// and the console command a user can type to start, stop, restart, inspect it or follow its log. This package
// only reads: it never installs, starts or stops anything.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::service {

// An operation a hint is asked for: "start", "stop", "restart", "status", "logs".
using Op = std::string;
inline constexpr std::string_view OpStart = "start";
inline constexpr std::string_view OpStop = "stop";
inline constexpr std::string_view OpRestart = "restart";
inline constexpr std::string_view OpStatus = "status";
inline constexpr std::string_view OpLogs = "logs";

// Which service manager a back end talks to: "scm" (Windows) or "systemd".
using Kind = std::string;
inline constexpr std::string_view KindSCM = "scm";
inline constexpr std::string_view KindSystemd = "systemd";

// Whether the service is the computer's ("system") or one account's ("user").
using Scope = std::string;
inline constexpr std::string_view ScopeSystem = "system";
inline constexpr std::string_view ScopeUser = "user";

// The service's state as the manager reports it.
using Status = std::string;
inline constexpr std::string_view StatusRunning = "running";
inline constexpr std::string_view StatusStopped = "stopped";
inline constexpr std::string_view StatusNotInstalled = "not-installed";
inline constexpr std::string_view StatusUnknown = "unknown";

struct Info {
    service::Kind Kind;
    service::Scope Scope;
    service::Status Status;
    bool Enabled = false;  // started with the system
    int PID = 0;           // the running service's process, 0 when none or unknown
    std::string Path;      // where the manager keeps the service's definition
    std::string Detail;    // the manager's own words, when it gave any
};

struct RouterOptions {
    bool Enabled = false;
    std::vector<std::string> LANZones;
    bool AllowIPv6 = false;
};

struct InstallOptions {
    std::string ExecPath;
    std::vector<std::string> Args;
    std::string ConfigFile;
    bool Start = false;
    RouterOptions Router;
};

struct Report {
    service::Info Info;
    std::vector<std::string> Notes;
};

// What changing operations return: the programs only ever query the service manager.
extern const base::Error ErrReadOnly;  // "the service manager is only queried by this program"

// The command a user can type for `op` ("sudo systemctl start korvaned", "Start-Service korvaned"), or the
// empty text when no service manager is found, the service is not installed, or `op` is unknown.
std::string Hint(std::string_view op);

}  // namespace korvane::service
