/*
 * Runs korvane-trace as a child process, optionally as another user, with its standard input fed
 * by Send and its standard output and error merged into one pipe. readSome is the only reader of
 * that pipe; it appends to out_, and WaitLine scans out_ from scanned_ onward for a line holding
 * every given part. Quit closes standard input, waits within a limit, kills the child if the limit
 * passes, and drains what is left. The destructor kills a child that Quit did not collect.
 */
#include "faults/trace.h"

#include "support/other_user.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace korvane::faulttest {

Trace::Trace(const std::vector<std::string>& args, int uid) {
    std::vector<std::string> argv{testsupport::KorvaneBinary("korvane-trace")};
    std::vector<std::string> env = testsupport::CurrentEnv();
    // These are dropped so the test runner's own values never reach korvane-trace.
    std::erase_if(env, [](const std::string& e) { return e.starts_with("KORVANE_ROOT=") || e.starts_with("XDG_RUNTIME_DIR="); });
    if (uid >= 0) {
        auto copy = testsupport::ReachableCopy::Of(argv[0]);
        // On failure, out_ holds the reason and no process is started.
        if (!copy) {
            out_ = copy.error().Text();
            return;
        }
        copy_ = std::move(*copy);
        argv[0] = copy_->Path();
        copy_->UseLeakOptions(env);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    int in[2], out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the executed program; the dup2 copies onto 0,
    // 1 and 2 do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
        if (uid >= 0) testsupport::BecomeUser(static_cast<uid_t>(uid));
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        // Exit 126 marks a failed directory change, kept apart from 127 for a failed execve.
        if (uid >= 0 && ::chdir("/") != 0) ::_exit(126);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed so that a read sees end of file once the child exits.
    in_ = in[1];
    outFd_ = out[0];
}

Trace::~Trace() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) ::close(in_);
    if (outFd_ >= 0) ::close(outFd_);
}

void Trace::Send(std::string_view action) {
    if (in_ < 0) return;
    std::string line = std::string(action) + "\n";
    (void)!::write(in_, line.data(), line.size());
}

bool Trace::readSome(std::chrono::milliseconds limit) {
    if (outFd_ < 0) return false;
    pollfd p{outFd_, POLLIN, 0};
    // A timeout or poll error still returns true, meaning the stream is open but nothing arrived.
    // False means end of file or a read error.
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return true;
    char buf[8192];
    ssize_t n = ::read(outFd_, buf, sizeof buf);
    if (n <= 0) {
        ::close(outFd_);
        outFd_ = -1;
        return false;
    }
    out_.append(buf, static_cast<size_t>(n));
    return true;
}

std::string Trace::WaitLine(const std::vector<std::string>& parts, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // scanned_ advances past every complete line, so no line is checked twice. A trailing line
        // without its newline waits for more output.
        for (size_t nl; (nl = out_.find('\n', scanned_)) != std::string::npos;) {
            std::string line = out_.substr(scanned_, nl - scanned_);
            scanned_ = nl + 1;
            bool all = true;
            for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Reads in slices of at most 200 ms so the deadline is rechecked. For example, with 1.5 s
        // left it waits 200 ms. It returns "" on timeout or at end of output.
        if (left.count() <= 0 || !readSome(std::min(left, std::chrono::milliseconds(200)))) return "";
    }
}

int Trace::Quit(std::chrono::milliseconds limit) {
    if (pid_ < 0) return -1;
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        // Keeps reading so a child writing a lot does not block on a full pipe.
        readSome(std::chrono::milliseconds(20));
    }
    // What it printed before it ended.
    for (pollfd p{outFd_, POLLIN, 0}; outFd_ >= 0 && ::poll(&p, 1, 0) > 0;) readSome(std::chrono::milliseconds(0));
    pid_ = -1;
    // A child ended by a signal gives its negative number, for example -9 for SIGKILL.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace korvane::faulttest
