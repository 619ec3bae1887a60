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

// `kvctl login` approved: the link and the code, which change every run, masked by MaskedLogin.
inline std::string MaskedLogin(const std::string& out) {
    return Masked(out, {{"http://127\\.0\\.0\\.1:[0-9]+/device", "LINK"}, {"    ([A-Z0-9] ){7}[A-Z0-9]\n", "    CODE\n"}});
}
inline constexpr std::string_view kApprovedLogin =
    "\n"
    "  Open this link to approve the sign-in:\n"
    "\n"
    "    LINK\n"
    "\n"
    "  Check the page shows this code:\n"
    "\n"
    "    CODE\n"
    "\n"
    "  Waiting for approval \u2014 expires in 10 minutes, Ctrl-C to cancel\n"
    "\n"
    "  + Signed in as Alex Doe\n";

// `kvctl connect de` for the signed-in account, with the elapsed time and the traffic masked by MaskedStatus.
inline std::string MaskedStatus(const std::string& out) {
    return Masked(out, {{"Connected for  [0-9]+s", "Connected for  T"},
                        {"down [0-9.]+ [KM]?i?B   up [0-9.]+ [KM]?i?B", "TRAFFIC"}});
}
inline constexpr std::string_view kConnectedToGermany =
    "\n"
    "  + Connected\n"
    "\n"
    "  * Connected      Germany\n"
    "    Connected for  T\n"
    "    Transferred    TRAFFIC\n"
    "\n"
    "    Account        Alex Doe - alex@example.com\n"
    "    Update         v2.4.0 available \u2014 run: kvctl update\n"
    "\n";

}  // namespace korvane::kvctltest
