/*
 * Gives a simulator child process its own root directory, starts it with its output captured, and
 * watches, stops or kills it. makeRoot must run before spawn: it sets root_, where spawn writes
 * sim.out, and the socket path that Endpoint reports. Exited checks for the child without blocking
 * and caches the result in reaped_ and status_. Stop and Kill both call it first, so a child
 * already reaped is not waited on again.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

namespace korvane::testsupport {

using namespace std::chrono_literals;

base::Error SimProcess::makeRoot(const std::string& given) {
    if (given.empty()) {
        char tmpl[] = "/tmp/korvane-sim-XXXXXX";
        // mkdtemp replaces the trailing X's in place and creates the directory, so tmpl holds the
        // real path afterwards; on failure errno says why.
        if (!::mkdtemp(tmpl)) return base::Errorf("mkdtemp: {}", std::strerror(errno));
        root_ = tmpl;
    } else {
        root_ = given;
        // This overload of create_directories throws on failure, and a directory that already
        // exists is accepted.
        std::filesystem::create_directories(root_);
    }
    socket_ = root_ + "/run/korvaned.sock";
    return {};
}

std::string SimProcess::Endpoint() const { return "unix:" + socket_; }
std::string SimProcess::rootEndpoint() const { return Endpoint(); }

base::Error SimProcess::spawn(const std::vector<std::string>& flags, const SimConfig& config) {
    std::string bin = Binary();
    if (::access(bin.c_str(), X_OK) != 0) return base::Errorf("no simulator at {}", bin);
    std::vector<std::string> args = {bin};
    args.insert(args.end(), flags.begin(), flags.end());
    std::string out = root_ + "/sim.out";

    pid_t pid = ::fork();
    if (pid < 0) return base::Errorf("fork: {}", std::strerror(errno));
    // In the child: send stdout and stderr to sim.out, apply the config's environment and file
    // limit, then exec. If execv returns, the child leaves with 127 through _exit, which skips the
    // parent's atexit handlers.
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        for (const auto& [k, v] : config.env) ::setenv(k.c_str(), v.c_str(), 1);
        if (config.maxFiles > 0) {
            // The soft and hard limits are both set to maxFiles; a zero or negative maxFiles keeps
            // the inherited limit.
            rlimit files{static_cast<rlim_t>(config.maxFiles), static_cast<rlim_t>(config.maxFiles)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        ::unsetenv("KORVANE_ENDPOINT");
        std::vector<char*> argv;
        // execv takes mutable char pointers; they point into args, which stays alive until the
        // exec.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    pid_ = pid;
    return {};
}

bool SimProcess::Exited(int* status) {
    if (!reaped_ && pid_ > 0) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            // A normal exit gives its exit code; death by a signal gives the negated signal
            // number, e.g. SIGTERM (15) gives -15.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        }
    }
    if (status) *status = status_;
    return reaped_;
}

int SimProcess::Stop() {
    if (Exited()) return status_;
    ::kill(pid_, SIGTERM);
    // After SIGTERM, polls every 10 ms for up to 5 seconds, then escalates to Kill.
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        if (Exited()) return status_;
        std::this_thread::sleep_for(10ms);
    }
    Kill();
    return status_;
}

void SimProcess::Kill() {
    if (Exited()) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    // The status is recorded as -SIGKILL whatever the blocking waitpid reported.
    reaped_ = true;
    status_ = -SIGKILL;
}

}  // namespace korvane::testsupport
