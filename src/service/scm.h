// The back end for the Windows service control manager. Its system calls come in as a function, so the
// logic and the command table are the same code wherever they are built.
#pragma once

#include "service/provider.h"

#include <functional>

namespace korvane::service {

// The console command for `op` on Windows: "Start-Service korvaned", "Stop-Service korvaned",
// "Restart-Service korvaned", "Get-Service korvaned", "Get-Content -Wait <systemLogDir>\korvaned.log";
// the empty text for any other op.
std::string scmCommand(std::string_view op, std::string_view systemLogDir);

class scmProvider final : public readOnlyProvider {
public:
    // openServiceForQuery: connects to the service control manager, opens korvaned with query rights and
    // closes both handles again; an error when either step fails ("connect to the service manager: %w",
    // "the Korvane service is not installed").
    using Opener = std::function<base::Error()>;

    // systemLogDir: the log directory of the system layout, whatever the overrides say.
    scmProvider(Opener openServiceForQuery, std::string systemLogDir)
        : open_(std::move(openServiceForQuery)), logDir_(std::move(systemLogDir)) {}

    bool available() override { return true; }  // every Windows has a service control manager
    std::string command(std::string_view op) override { return scmCommand(op, logDir_); }
    base::Result<Report> describe() override;
    // True exactly when the service can be opened for query; an account without the right to query it
    // counts as not installed.
    bool installed() override { return !open_(); }
    Kind kind() override { return Kind(KindSCM); }
    std::string path() override;

private:
    Opener open_;
    std::string logDir_;
};

}  // namespace korvane::service
