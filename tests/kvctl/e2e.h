// Shared pieces of the kvctl end-to-end tests.
#pragma once

#include "kvctl/run.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <regex>

namespace korvane::kvctltest {

using testsupport::SimProcess;

// A simulator for one test; the test fails at once when it cannot start.
inline std::unique_ptr<SimProcess> StartSim(std::vector<std::string> flags = {}) {
    auto sim = SimProcess::Start(std::move(flags));
    if (!sim) ADD_FAILURE() << sim.error().Text();
    return sim ? std::move(*sim) : nullptr;
}

// Options that point kvctl at the simulator.
inline Options At(const SimProcess& sim, Options o = {}) {
    o.env["KORVANE_ROOT"] = sim.Root();
    return o;
}

// Replaces what changes from run to run (sign-in codes, links, times) with fixed words.
inline std::string Masked(std::string text, const std::vector<std::pair<std::string, std::string>>& rules) {
    for (const auto& [pattern, with] : rules) text = std::regex_replace(text, std::regex(pattern), with);
    return text;
}

}  // namespace korvane::kvctltest
