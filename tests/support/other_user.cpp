/*
 * Runs test children as another uid. ReachableCopy::Of copies a program, and the leak sanitizer's
 * suppression file when one is named, into a fresh /tmp directory that every user can traverse.
 * RunAs forks, switches the child's user with BecomeUser, and execs that copy with exactly the
 * environment it is given. It then reads the child's combined output through a pipe until the
 * deadline and reaps the child with WaitChild. ForkAs does the same for a function body instead of
 * a program. The copy's directory is removed when its ReachableCopy is destroyed, which in RunAs
 * happens after the child has been reaped.
 */
#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// CurrentEnv reads this process's environment through environ.
extern char** environ;

namespace korvane::testsupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string CannotSwitchUser() {
    // An effective uid of 0 can switch users, so it gets the empty reason.
    if (::geteuid() == 0) return {};
    return "starting a child as another user needs root; this test runs as uid " + std::to_string(::geteuid());
}

base::Result<std::unique_ptr<ReachableCopy>> ReachableCopy::Of(const std::string& program) {
    std::unique_ptr<ReachableCopy> c(new ReachableCopy());
    char tmpl[] = "/tmp/korvane-run-XXXXXX";
    if (!::mkdtemp(tmpl)) return base::Errorf("mkdtemp: {}", std::strerror(errno));
    c->dir_ = tmpl;
    std::error_code ec;
    // These bits give mode 0755. The directory from mkdtemp starts at 0700, which other users
    // cannot traverse.
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(c->dir_, open, ec);
    c->path_ = c->dir_ + "/" + fs::path(program).filename().string();
    // Each step runs only while ec is clear, so the single check that follows reports whichever
    // step failed first.
    if (!ec) fs::copy_file(program, c->path_, ec);
    if (!ec) fs::permissions(c->path_, open, ec);
    if (ec) return base::Errorf("copy {} to {}: {}", program, c->dir_, ec.message());

    // The sanitizers read their suppression file at start: it must be reachable too.
    if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
        std::string options = lsan;
        const std::string key = "suppressions=";
        if (auto at = options.find(key); at != std::string::npos) {
            auto end = options.find(':', at);
            // For "suppressions=/a/x.supp:verbosity=1", at points at the key and end at the colon,
            // so the count end - at - 13 yields "/a/x.supp"; without a colon, npos as the count
            // takes the rest of the string.
            std::string file = options.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
            std::string copy = c->dir_ + "/lsan.supp";
            // If this copy fails, lsan_ stays empty and UseLeakOptions leaves the environment
            // unchanged; that failure does not fail Of.
            fs::copy_file(file, copy, ec);
            if (!ec) {
                fs::permissions(copy, open, ec);
                // Only the file name is replaced, so the other options survive:
                // "suppressions=<dir>/lsan.supp:verbosity=1".
                options.replace(at + key.size(), file.size(), copy);
                c->lsan_ = "LSAN_OPTIONS=" + options;
            }
        }
    }
    return c;
}

ReachableCopy::~ReachableCopy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void BecomeUser(uid_t uid) {
    // setgroups and setgid need root, so they must come before setuid gives it up; the group id is
    // taken to be the same number as the uid.
    if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(uid) != 0) ::_exit(125);
}

base::Result<pid_t> ForkAs(uid_t uid, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid < 0) return base::Errorf("fork: {}", std::strerror(errno));
    if (pid == 0) {
        BecomeUser(uid);
        ::_exit(body());
    }
    return pid;
}

int WaitChild(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        // EINTR retries; any other error, such as a pid that is not a child, gives -1 without
        // waiting further.
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // A child killed at the deadline reports -9 (minus SIGKILL); a normal exit reports its status,
    // such as 125 when the user switch failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void ReachableCopy::UseLeakOptions(std::vector<std::string>& env) const {
    if (lsan_.empty()) return;
    std::erase_if(env, [](const std::string& e) { return e.starts_with("LSAN_OPTIONS="); });
    env.push_back(lsan_);
}

base::Result<Outcome> RunAs(uid_t uid, const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& envIn, std::chrono::milliseconds limit) {
    auto copy = ReachableCopy::Of(program);
    if (!copy) return copy.error();
    std::vector<std::string> env = envIn;
    (*copy)->UseLeakOptions(env);
    std::vector<std::string> argv{(*copy)->Path()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers point into the strings of v, so v must outlive the exec; the last entry is the
    // null terminator that execve requires.
    auto cstrings = [](std::vector<std::string>& v) {
        std::vector<char*> out;
        for (auto& s : v) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    // Built in the parent before fork, so the child only has to switch users, redirect its
    // descriptors and exec.
    auto cargv = cstrings(argv), cenv = cstrings(env);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return base::Errorf("pipe: {}", std::strerror(errno));
    pid_t pid = ::fork();
    if (pid < 0) return base::Errorf("fork: {}", std::strerror(errno));
    if (pid == 0) {
        BecomeUser(uid);
        // Standard output and error both go to the same pipe end; the O_CLOEXEC originals close at
        // exec.
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        // Working directory / keeps the child from depending on the test's directory, which the
        // other user may not be able to reach; a failure exits with 126.
        if (::chdir("/") != 0) ::_exit(126);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Outcome o;
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Reading stops at the deadline or at end of file, which comes once every writer of the
        // pipe, the child and anything it started, has closed it.
        if (left.count() <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        o.output.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // The child gets only the time left; at zero, a child still running is killed at once.
    o.status = WaitChild(pid, std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                         until - std::chrono::steady_clock::now())));
    return o;
}

std::string KorvaneBinary(const std::string& name) {
    const char* bin = std::getenv("KORVANE_BIN");
    // Without KORVANE_BIN, build/bin is taken relative to the current directory.
    return std::string(bin ? bin : "build/bin") + "/" + name;
}

std::vector<std::string> CurrentEnv() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

}  // namespace korvane::testsupport
