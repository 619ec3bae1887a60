// Many clients at once: `count` requests of GET /v1/locations held open together by a delay on that route,
// so that whatever runs meanwhile meets a service with that many connections busy.
#pragma once

#include "support/sim_process.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane::faulttest {

class Crowd {
public:
    // Delays the route, starts the requests and waits until the simulator holds them all.
    Crowd(const testsupport::SimProcess& sim, int count);
    // Lifts the delay and waits for every request; how many of them failed, with the first failure.
    std::pair<int, std::string> Finish();
    ~Crowd();
    // Whether the simulator held every connection at once.
    bool AllOpen() const { return allOpen_; }

private:
    const testsupport::SimProcess& sim_;
    std::vector<std::jthread> clients_;
    std::atomic<int> failed_{0};
    std::string first_;
    std::mutex mu_;
    bool allOpen_ = false;
    bool finished_ = false;
};

}  // namespace korvane::faulttest
