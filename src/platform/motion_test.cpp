// The desktop's animation setting read from a stand-in settings portal on a private session bus
// (testdata/settings_portal.py under dbus-run-session).
#include "platform/motion.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

extern char** environ;

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

// A private session bus, with the stand-in portal on it or nothing at all; the test process is pointed at
// that bus while it lives.
class Bus {
public:
    explicit Bus(std::optional<bool> animations) {
        const char* src = std::getenv("KORVANE_SOURCE");
        std::string script = std::string(src ? src : ".") + "/src/platform/testdata/settings_portal.py";
        std::vector<std::string> args = {"dbus-run-session", "--"};
        if (animations) {
            args.insert(args.end(), {"/usr/bin/python3", script, *animations ? "true" : "false"});
        } else {
            args.insert(args.end(), {"sh", "-c", "echo \"$DBUS_SESSION_BUS_ADDRESS\"; cat >/dev/null"});
        }
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        commands_ = in[1];
        std::string line;  // the first line: the bus address
        for (char c; read(out[0], &c, 1) == 1 && c != '\n';) line += c;
        close(out[0]);
        if (!line.empty()) Point(line);
    }
    ~Bus() {
        if (saved_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (commands_ >= 0) close(commands_);  // the end of input ends the portal, and with it the bus
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool Up() const { return pointed_; }
    // Points the process at an address instead (a bus that is not there).
    void Point(const std::string& address) {
        if (!pointed_) {
            const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            if (old) saved_ = old;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        pointed_ = true;
    }
    // Changes the portal's setting.
    void Set(bool animations) {
        std::string line = animations ? "true\n" : "false\n";
        ASSERT_EQ(write(commands_, line.data(), line.size()), ssize_t(line.size()));
    }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
    bool pointed_ = false;
    std::optional<std::string> saved_;
};

// What the watch reported, in order.
struct Reports {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<bool> seen;
    std::function<void(bool)> Sink() {
        return [this](bool reduce) {
            std::lock_guard lock(mu);
            seen.push_back(reduce);
            cv.notify_all();
        };
    }
    // Waits until n reports came; returns them.
    std::vector<bool> Await(size_t n) {
        std::unique_lock lock(mu);
        cv.wait_for(lock, 20s, [&] { return seen.size() >= n; });
        return seen;
    }
};

TEST(ReduceMotion, ReadsTheSettingAtStartAndFollowsItsChanges) {
    for (bool animations : {false, true}) {
        Bus bus(animations);
        ASSERT_TRUE(bus.Up()) << "dbus-run-session, or python3 with dbus and gi, is missing";
        Reports r;
        auto watch = WatchReduceMotion(r.Sink());
        EXPECT_EQ(r.Await(1), std::vector<bool>{!animations});
        bus.Set(!animations);
        bus.Set(!animations);  // the same again: nothing to report
        bus.Set(animations);
        EXPECT_EQ(r.Await(3), (std::vector<bool>{!animations, animations, !animations}));
    }
}

TEST(ReduceMotion, WithoutAPortalOrWithoutABusMotionStaysOn) {
    Reports r;
    for (bool busThere : {true, false}) {
        Bus bus(std::nullopt);
        ASSERT_TRUE(bus.Up());
        if (!busThere) bus.Point("unix:path=/nonexistent/korvane-test-bus");
        auto watch = WatchReduceMotion(r.Sink());
        std::this_thread::sleep_for(300ms);  // time for an answer that must not come
        watch.reset();  // and it ends at once
    }
    EXPECT_TRUE(r.seen.empty());
}

}  // namespace
}  // namespace korvane::platform
