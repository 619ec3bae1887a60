// On POSIX systems the service is a systemd unit.
#include "platform/systemd.h"
#include "service/provider.h"
#include "service/systemd.h"

namespace korvane::service {

std::vector<std::shared_ptr<provider>> backEnds() {
    systemdQueries q{
        .available = [] { return platform::HaveSystemctl(); },
        .show = [](std::string_view props) { return platform::SystemctlShow(kUnit, props); },
        .unitFile = [] { return platform::FindUnitFile(kUnit, platform::SystemUnitDirs()); },
    };
    return {std::make_shared<systemdProvider>(std::move(q), systemLogDir())};
}

}  // namespace korvane::service
