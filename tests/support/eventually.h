// Waiting in tests for something another process or thread makes true.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace korvane::testsupport {

// Checks every `every` until check holds (true) or `limit` has passed (false).
inline bool Eventually(const std::function<bool()>& check, std::chrono::milliseconds limit,
                       std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace korvane::testsupport
