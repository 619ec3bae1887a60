#include "faults/crowd.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>

namespace korvane::faulttest {

namespace {

// The descriptors a process has open.
int openFiles(pid_t pid) {
    DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!d) return -1;
    int n = 0;
    while (::readdir(d)) ++n;
    ::closedir(d);
    return n - 2;
}

}  // namespace

Crowd::Crowd(const testsupport::SimProcess& sim, int count) : sim_(sim) {
    // While idle, before the admin request below; the fewest of a few looks, as an admin or status
    // connection of the start-up may still be closing.
    int before = openFiles(sim_.Pid());
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        before = std::min(before, openFiles(sim_.Pid()));
    }
    (void)sim_.Fault("delay", R"({"ms":60000,"route":"/v1/locations"})");
    for (int i = 0; i < count; ++i) {
        clients_.emplace_back([this] {
            auto list = sim_.Client(std::chrono::seconds(90)).Locations(base::Background());
            if (list && !list->empty()) return;
            if (failed_++ == 0) {
                std::lock_guard lock(mu_);
                first_ = list ? "an empty list" : list.error().Text();
            }
        });
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(allOpen_ = openFiles(sim_.Pid()) - before >= count) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::pair<int, std::string> Crowd::Finish() {
    if (!finished_) {
        finished_ = true;
        (void)sim_.Fault("delay", R"({"ms":0})");  // lets the held replies go
        clients_.clear();
    }
    std::lock_guard lock(mu_);
    return {failed_.load(), first_};
}

Crowd::~Crowd() { Finish(); }

}  // namespace korvane::faulttest
