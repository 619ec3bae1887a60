// The back end for systemd: korvaned is installed when systemd knows the unit korvaned.service, or when its
// unit file lies in one of systemd's system unit directories (systemd may not be running, as in containers).
#pragma once

#include "service/provider.h"

#include <functional>
#include <map>

namespace korvane::service {

inline constexpr std::string_view kUnit = "korvaned.service";

// The console command for `op` under systemd: "sudo systemctl start korvaned" (stop, restart likewise),
// "systemctl status korvaned", "tail -f <systemLogDir>/korvaned.log"; the empty text for any other op.
std::string systemdCommand(std::string_view op, std::string_view systemLogDir);

// The "Name=value" lines of `systemctl show`, by name.
std::map<std::string, std::string, std::less<>> parseShow(std::string_view text);

// What the back end asks the system; the real ones come from the platform seam.
struct systemdQueries {
    std::function<bool()> available;                                         // systemctl is present
    std::function<base::Result<std::string>(std::string_view props)> show;  // systemctl show of the unit
    std::function<std::string()> unitFile;                                   // the unit file's path or ""
};

class systemdProvider final : public readOnlyProvider {
public:
    // systemLogDir: the log directory of the system layout, whatever the overrides say.
    systemdProvider(systemdQueries q, std::string systemLogDir) : q_(std::move(q)), logDir_(std::move(systemLogDir)) {}

    bool available() override { return q_.available(); }
    std::string command(std::string_view op) override { return systemdCommand(op, logDir_); }
    base::Result<Report> describe() override;
    bool installed() override;
    Kind kind() override { return Kind(KindSystemd); }
    std::string path() override;

private:
    systemdQueries q_;
    std::string logDir_;
};

}  // namespace korvane::service
