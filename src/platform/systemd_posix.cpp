#include "platform/systemd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/env.h"
#include "platform/process.h"

extern char** environ;

namespace korvane::platform {

namespace {

constexpr auto kSystemctlTimeout = std::chrono::seconds(2);
constexpr size_t kMaxOutput = 64 * 1024;

// Closes a descriptor on scope exit.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads the child's output until it closes it, the deadline passes, or the cap is reached.
base::Error readAll(int fd, std::string& out) {
    const auto deadline = std::chrono::steady_clock::now() + kSystemctlTimeout;
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return base::New("systemctl: timed out");
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return base::Errorf("systemctl: poll: {}", std::strerror(errno));
        if (r == 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return base::Errorf("systemctl: read: {}", std::strerror(errno));
        if (n == 0) return {};
        if (out.size() < kMaxOutput) out.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

const std::vector<std::string>& SystemUnitDirs() {
    static const std::vector<std::string> dirs = {"/etc/systemd/system", "/run/systemd/system",
                                                  "/usr/local/lib/systemd/system", "/usr/lib/systemd/system",
                                                  "/lib/systemd/system"};
    return dirs;
}

std::string FindUnitFile(std::string_view unit, const std::vector<std::string>& dirs) {
    for (const auto& dir : dirs) {
        std::filesystem::path p = std::filesystem::path(dir) / unit;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}

bool HaveSystemctl() { return LookPath("systemctl").has_value(); }

base::Result<std::string> SystemctlShow(std::string_view unit, std::string_view properties) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return base::Errorf("systemctl: pipe: {}", std::strerror(errno));
    Fd readEnd{fds[0]}, writeEnd{fds[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::string prop = "--property=" + std::string(properties);
    std::string name(unit);
    char* argv[] = {const_cast<char*>("systemctl"), const_cast<char*>("show"), prop.data(),
                    const_cast<char*>("--"), name.data(), nullptr};
    pid_t pid = 0;
    auto program = LookPath("systemctl");
    if (!program) {
        posix_spawn_file_actions_destroy(&actions);
        return base::Wrap(program.error(), "systemctl: {}", program.error());
    }
    int rc = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return base::Errorf("systemctl: {}", std::strerror(rc));
    ::close(writeEnd.fd);
    writeEnd.fd = -1;

    std::string out;
    base::Error readErr = readAll(readEnd.fd, out);
    if (readErr) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (readErr) return readErr;
    if (!WIFEXITED(status)) return base::New("systemctl: ended by a signal");
    if (WEXITSTATUS(status) != 0) return base::Errorf("systemctl: exit status {}", WEXITSTATUS(status));
    return out;
}

}  // namespace korvane::platform
