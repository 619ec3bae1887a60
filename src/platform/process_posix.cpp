#include "platform/process.h"
#include "platform/files_posix.h"
#include "platform/process_impl.h"

#include "base/gofmt.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvane::platform {

namespace {

base::Error sysError(std::string_view what, int err) { return base::Errorf("{}: {}", what, std::strerror(err)); }

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// argv for posix_spawn; the strings live in `args` and `program`.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// How a child is grouped: in a process group of its own (so a time limit ends its children too), or in a
// session of its own, detached from our terminal and our process group.
enum class Group { Own, Session };

// Spawn settings shared by every child: default signal handling and an empty signal mask, stdin from
// /dev/null, stdout and stderr to `out` (-1: /dev/null), grouped as `group` says. posix_spawn reports a
// failed exec itself.
struct Spawn {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};

    explicit Spawn(int out, Group group = Group::Own) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (out >= 0) {
            posix_spawn_file_actions_adddup2(&actions, out, 1);
            posix_spawn_file_actions_adddup2(&actions, out, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        posix_spawnattr_init(&attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (group == Group::Session) {
            flags |= POSIX_SPAWN_SETSID;
        } else {
            posix_spawnattr_setpgroup(&attr, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        posix_spawnattr_setflags(&attr, flags);
    }
    ~Spawn() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }

    base::Result<pid_t> Run(const std::string& path, const std::vector<std::string>& args) {
        auto argv = argvOf(path, args);
        pid_t pid = 0;
        if (int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ); rc != 0) {
            return base::Errorf("exec: {}: {}", base::Quote(path), std::strerror(rc));
        }
        return pid;
    }
};

base::Error exitError(int status) {
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return {};
        return base::Errorf("exit status {}", WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) return base::Errorf("signal: {}", strsignal(WTERMSIG(status)));
    return base::Errorf("wait status {}", status);
}

void reap(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

class Elevated final : public ElevatedProcess {
public:
    explicit Elevated(pid_t pid) : pid_(pid) {}
    ~Elevated() override {
        if (!done_) {
            // It runs with other rights and may not be ours to end; reap it whenever it finishes.
            std::thread([pid = pid_] {
                int status;
                reap(pid, &status);
            }).detach();
        }
    }

    base::Result<bool> Exited() override {
        if (done_) return true;
        pid_t r;
        while ((r = waitpid(pid_, &status_, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r < 0) return sysError("waitpid", errno);
        done_ = r == pid_;
        return done_;
    }

    base::Result<int> ExitCode() override {
        if (!done_) return base::New("the process has not ended");
        if (!WIFEXITED(status_)) return -1;
        int code = WEXITSTATUS(status_);
        // pkexec: 126 when the authentication dialog was dismissed, 127 when not authorised.
        if (code == 126 || code == 127) return ErrElevationDeclined;
        return code;
    }

private:
    pid_t pid_;
    int status_ = 0;
    bool done_ = false;
};

}  // namespace

base::Result<std::string> Executable() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n < 0) return sysError("readlink /proc/self/exe", errno);
    return std::string(buf, static_cast<size_t>(n));
}

base::Result<std::string> LookPath(std::string_view name) {
    std::string file(name);
    if (file.find('/') != std::string::npos) {
        if (isExecutableFile(file)) return file;
        return base::Errorf("exec: {}: not an executable file", base::Quote(file));
    }
    const char* env = getenv("PATH");
    std::string_view path = env ? env : "";
    while (!path.empty()) {
        auto colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        path.remove_prefix(colon == std::string_view::npos ? path.size() : colon + 1);
        // An empty or relative entry would mean the working directory, where anyone may have left a
        // program of that name (a downloads folder, a shared checkout): only absolute entries are searched.
        if (!dir.starts_with('/')) continue;
        std::string candidate = std::string(dir) + "/" + file;
        if (isExecutableFile(candidate)) return candidate;
    }
    return base::Errorf("exec: {}: executable file not found in $PATH", base::Quote(file));
}

base::Result<std::string> resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    return LookPath(program);
}

Output runHidden(const base::Context& ctx, const std::string& path, const std::vector<std::string>& args) {
    Output out;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        out.err = sysError("pipe", errno);
        return out;
    }
    base::Result<pid_t> pid = base::New("not started");
    {
        Spawn spawn(fds[1]);
        pid = spawn.Run(path, args);
    }
    close(fds[1]);
    if (!pid) {
        close(fds[0]);
        out.err = pid.error();
        return out;
    }

    // Read until the child has ended (not until the pipe closes: a child it left running may hold it open),
    // checking the context every few milliseconds.
    char buf[4096];
    int status = 0;
    bool ended = false;
    auto drain = [&] {
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return;
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return;
            out.text.append(buf, static_cast<size_t>(n));
        }
    };
    while (!ended) {
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, 10);
        if (ready > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0) out.text.append(buf, static_cast<size_t>(n));
        } else if (ready > 0 && (p.revents & POLLHUP)) {
            // Everyone closed the pipe: wait for the exit status below without spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pid_t r = waitpid(*pid, &status, WNOHANG);
        if (r == *pid) {
            ended = true;
            drain();
            out.err = exitError(status);
        } else if (ctx.Done()) {
            kill(-*pid, SIGKILL);
            kill(*pid, SIGKILL);
            reap(*pid, &status);
            drain();
            out.err = ctx.Err();
            ended = true;
        }
    }
    close(fds[0]);
    return out;
}

base::Error spawnDetached(const std::string& path, const std::vector<std::string>& args, int out) {
    auto pid = Spawn(out, Group::Session).Run(path, args);
    if (!pid) return pid.error();
    // Not waited for, but reaped whenever it ends so that no zombie is left behind while we run.
    std::thread([pid = *pid] {
        int status;
        reap(pid, &status);
    }).detach();
    return {};
}

base::Result<std::unique_ptr<ElevatedProcess>> StartElevated(const std::string& program,
                                                             const std::vector<std::string>& args,
                                                             const std::string& tool) {
    auto path = LookPath(tool.empty() ? "pkexec" : tool);
    if (!path) return path.error();
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    Spawn spawn(-1);
    auto pid = spawn.Run(*path, all);
    if (!pid) return pid.error();
    return std::unique_ptr<ElevatedProcess>(std::make_unique<Elevated>(*pid));
}

base::Error StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& logFile) {
    int log = openPrivateLog(logFile);
    if (log < 0) return sysError("open " + logFile, errno);
    base::Error err = spawnDetached(program, args, log);
    close(log);
    return err;
}

int ProcessID() { return static_cast<int>(getpid()); }

bool ProcessAlive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

base::Error EndProcess(int pid) {
    if (kill(pid, SIGTERM) != 0) return sysError("kill", errno);
    return {};
}

}  // namespace korvane::platform
