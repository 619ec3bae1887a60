// Small helpers shared by the simulator's tests.
#pragma once

#include "base/error.h"
#include "ipc/records.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvane::simtest {

// A started simulator, or nullptr after recording the failure.
inline std::unique_ptr<testsupport::SimProcess> start(testsupport::SimConfig cfg) {
    auto sim = testsupport::SimProcess::Start(std::move(cfg));
    if (!sim) ADD_FAILURE() << sim.error().Text();
    return sim ? std::move(*sim) : nullptr;
}
inline std::unique_ptr<testsupport::SimProcess> start(std::vector<std::string> flags = {}) {
    testsupport::SimConfig cfg;
    cfg.flags = std::move(flags);
    return start(std::move(cfg));
}

// The service's error code inside `err`, or a text saying there is none.
inline std::string codeOf(const base::Error& err) {
    auto* e = base::As<ipc::Error>(err);
    return e ? e->Code : "(not a service error: " + err.Text() + ")";
}

}  // namespace korvane::simtest
