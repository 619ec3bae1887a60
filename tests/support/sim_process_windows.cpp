#include "support/sim_process.h"

#include "platform/env.h"
#include "platform/path.h"
#include "platform/process.h"

#include <filesystem>
#include <random>
#include <thread>

namespace korvane::testsupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Pipe names are global to the machine: each simulator gets its own, named like its root.
base::Error SimProcess::makeRoot(const std::string& given) {
    const std::string name = "korvane-sim-" + std::to_string(platform::ProcessID()) + "-" +
                             std::to_string(std::random_device{}());
    std::error_code ec;
    fs::path root = given.empty() ? fs::temp_directory_path(ec) / name : platform::FilePath(given);
    fs::create_directories(root, ec);
    if (ec) return base::Errorf("create {}: {}", platform::PathText(root), ec.message());
    root_ = platform::PathText(root);
    socket_ = name;
    return {};
}

std::string SimProcess::Endpoint() const { return "npipe:" + socket_; }
std::string SimProcess::rootEndpoint() const { return "npipe:korvaned-dev"; }

base::Error SimProcess::spawn(const std::vector<std::string>& flags, const SimConfig& config) {
    // The child inherits this environment: the tests run one simulator start at a time.
    for (const auto& [k, v] : config.env) platform::Setenv(k, v);
    platform::Setenv("KORVANE_ENDPOINT", "");
    if (auto err = platform::StartDetached(Binary() + ".exe", flags, root_ + "/sim.out")) return err;
    return {};
}

// The simulator is detached, so it is followed by the process id it reports once it answers; its exit
// status stays unknown.
bool SimProcess::Exited(int* status) {
    if (!reaped_ && pid_ > 0 && !platform::ProcessAlive(pid_)) reaped_ = true;
    if (status) *status = status_;
    return reaped_;
}

int SimProcess::Stop() {
    Kill();
    return status_;
}

void SimProcess::Kill() {
    if (Exited() || pid_ <= 0) return;
    platform::EndProcess(pid_);
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        if (!platform::ProcessAlive(pid_)) break;
        std::this_thread::sleep_for(10ms);
    }
    reaped_ = true;
    status_ = 1;
}

}  // namespace korvane::testsupport
