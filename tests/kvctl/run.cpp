/*
 * Starts kvctl, or another program, as a child for the tests, with a filtered environment and
 * either three pipes or a pseudo terminal, and collects what it writes. The constructor forks and
 * execs; WaitFor and WaitForErr read output until a text shows; Wait reads until both streams
 * close or the limit passes, reaps the child, killing it if still running, and records its status.
 * Output accumulates in o_ across these calls, so later calls still see text read earlier. The
 * destructor kills and reaps a child Wait has not reaped.
 */
#include "kvctl/run.h"

#include "support/other_user.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace korvane::kvctltest {

namespace {

// Copies this process's environment without any KORVANE_ or LC_ name, the listed locale, colour,
// terminal and runtime names, or a name in `extra`, then appends `extra`, so each of its names
// appears once with the given value.
std::vector<std::string> cleanEnv(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view kv(*e);
        std::string_view name = kv.substr(0, kv.find('='));
        if (name.starts_with("KORVANE_") || name.starts_with("LC_") || name == "LANG" || name == "NO_COLOR" ||
            name == "CLICOLOR_FORCE" || name == "TERM" || name == "WT_SESSION" || name == "XDG_RUNTIME_DIR") {
            continue;
        }
        if (extra.contains(std::string(name))) continue;
        env.emplace_back(kv);
    }
    for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
    return env;
}

// Pointers into v's strings, ended by a null as execve expects; they stay valid only while v lives
// unchanged.
std::vector<char*> cstrings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string KvctlBinary() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : "build/bin") + "/kvctl";
}

Process::Process(const std::vector<std::string>& args, Options o) : terminal_(o.terminal) {
    // execve does not search PATH, so argv[0] must be a path to the binary.
    std::vector<std::string> argv{o.program.empty() ? KvctlBinary() : o.program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = cleanEnv(o.env);
    if (o.uid >= 0) {
        // The build may be in a directory the other user cannot enter.
        auto copy = testsupport::ReachableCopy::Of(argv[0]);
        if (!copy) {
            // The copy's error is kept in o_.err and no child is started.
            o_.err = copy.error().Text();
            return;
        }
        copy_ = std::move(*copy);
        argv[0] = copy_->Path();
        copy_->UseLeakOptions(env);
    }
    // Built only now, after argv[0] and env are final, because the pointers point into those
    // strings.
    auto cargv = cstrings(argv);
    auto cenv = cstrings(env);
    if (o.terminal) {
        int master = -1;
        // 24 rows by 100 columns.
        winsize ws{24, 100, 0, 0};
        // The child's standard input, output and error are all the terminal, so in this mode
        // everything kvctl writes arrives on master and ends up in o_.out.
        pid_ = forkpty(&master, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            execve(cargv[0], cargv.data(), cenv.data());
            // Reached only when execve fails; status 127 is what Wait then reports, and _exit
            // skips the exit handlers the child inherited.
            _exit(127);
        }
        outFd_ = master;
        if (!o.input.empty()) (void)!write(master, o.input.data(), o.input.size());
        return;
    }
    int in[2], out[2], err[2];
    // Close-on-exec keeps every pipe end out of the exec'd program except the copies dup2 makes as
    // 0, 1 and 2, which do not carry the flag.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
        if (o.uid >= 0) testsupport::BecomeUser(static_cast<uid_t>(o.uid));
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    // The parent closes the child's ends so reads see end of file once the child and its
    // descendants have closed theirs.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    inFd_ = in[1];
    if (!o.input.empty()) (void)!write(inFd_, o.input.data(), o.input.size());
    // Closing standard input gives kvctl end of input right after the given text.
    if (!o.keepInputOpen) {
        close(inFd_);
        inFd_ = -1;
    }
}

Process::~Process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {outFd_, errFd_, inFd_}) {
        if (fd >= 0) close(fd);
    }
}

// Reads whichever of the output and error streams is readable into o_ until done() holds, the
// limit passes or both streams have closed, then returns done(). A read of zero or an error closes
// that stream and sets it to -1, which poll then ignores.
bool Process::pump(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (outFd_ < 0 && errFd_ < 0)) return done();
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        // On a timeout or an interrupted poll the loop recomputes the time left before polling
        // again.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                (i == 0 ? outFd_ : errFd_) = -1;
                continue;
            }
            (i == 0 ? o_.out : o_.err).append(buf, static_cast<size_t>(n));
        }
    }
    return true;
}

bool Process::WaitFor(std::string_view text, std::chrono::milliseconds limit) {
    return pump(limit, [&] { return o_.out.find(text) != std::string::npos; });
}

bool Process::WaitForErr(std::string_view text, std::chrono::milliseconds limit) {
    return pump(limit, [&] { return o_.err.find(text) != std::string::npos; });
}

void Process::Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
}

Output Process::Wait(std::chrono::milliseconds limit) {
    if (pid_ < 0) return o_;  // never started: o_.err says why
    // A condition that never holds makes pump read until both streams close or the limit runs out.
    pump(limit, [] { return false; });
    int status = 0;
    // WNOHANG: a child still running at this point is killed, so Wait does not block past reading.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    // An exit with status 1 gives 1; a child killed by SIGKILL gives -9.
    o_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (terminal_) {
        // The terminal turns each "\n" into "\r\n"; dropping the "\r" lets tests compare terminal
        // output with plain newlines.
        for (size_t i; (i = o_.out.find("\r\n")) != std::string::npos;) o_.out.erase(i, 1);
    }
    return o_;
}

// Starts kvctl and returns everything it printed along with its status once it has ended.
Output Kvctl(const std::vector<std::string>& args, Options options) {
    Process p(args, std::move(options));
    return p.Wait();
}

}  // namespace korvane::kvctltest
