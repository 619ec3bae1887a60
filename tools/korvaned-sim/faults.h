// Faults that tests switch on through the admin socket (admin.cpp) and that the routes consult.
#pragma once

#include "catalogue.h"
#include "options.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane::sim {

// Answer the next `count` requests of a route with this failure instead of serving them.
struct FailRule {
    std::string method;  // empty: any method
    std::string path;    // exact path, "/v1/status"
    int status = 500;
    std::string code = "internal_error";
    std::string message = "simulated failure";
    std::optional<std::string> body;  // a raw reply body (not an envelope), for replies that do not decode
    size_t size = 0;                  // with `body`: repeat it up to this many bytes (an over-long reply)
    std::optional<size_t> cut;        // break the reply off after this many bytes of its body
    bool crash = false;               // with `cut`: the process dies right there, as if killed
    int count = 1;                    // < 0: until cleared
};

struct Faults {
    std::vector<FailRule> fails;
    Duration delay{0};        // added before replies
    std::string delayPath;    // only this route's replies; empty: every route
    std::optional<ProbeOutcome> probe;  // overrides every place's own probe outcome
    // The next `tunnelFailCount` connection attempts end in state "error" with this code and message.
    int tunnelFailCount = 0;
    std::string tunnelFailCode = "engine_error";
    std::string tunnelFailMessage;

    // The first matching rule, used up by one; nullptr when none matches.
    std::optional<FailRule> Take(const std::string& method, const std::string& path) {
        for (auto it = fails.begin(); it != fails.end(); ++it) {
            if (it->path != path || (!it->method.empty() && it->method != method)) continue;
            FailRule r = *it;
            if (it->count > 0 && --it->count == 0) fails.erase(it);
            return r;
        }
        return std::nullopt;
    }
};

}  // namespace korvane::sim
