// The simulated locations catalogue: about forty countries, each with a few nodes and a nominal latency.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::sim {

// How a probe of this location turns out unless a fault says otherwise.
enum class ProbeOutcome { OK, DNSFails, HandshakeFails };

struct Place {
    std::string code;  // ISO 3166-1 alpha-2, upper case
    std::string name;  // the name the service sends; may differ from the usual one, or be empty
    std::string city;  // where its nodes are
    int latencyMs;     // nominal round trip from here
    ProbeOutcome probe = ProbeOutcome::OK;
};

// Every location, in the order the service lists them (not sorted: clients sort).
const std::vector<Place>& Catalogue();

// The place with this code (compared exactly, upper case), or nullptr.
const Place* FindPlace(std::string_view code);

// The place the service calls fastest: the lowest nominal latency.
const Place& Fastest();

}  // namespace korvane::sim
