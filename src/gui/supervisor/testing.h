// The steps of Supervisor::Ensure, reachable from its tests only.
#pragma once

#include "gui/supervisor/supervisor.h"

namespace korvane::gui::supervisor {

struct SupervisorTesting {
    static base::Result<discover::Found> waitForDaemon(Supervisor& s, const base::Context& ctx,
                                                       std::string_view endpoint) {
        return s.waitForDaemon(ctx, endpoint);
    }
    static base::Result<std::string> daemonBinary(Supervisor& s) { return s.daemonBinary(); }
    // Whether an access repair was tried since an endpoint was last found.
    static bool repaired(const Supervisor& s) { return s.repaired; }
};

}  // namespace korvane::gui::supervisor
