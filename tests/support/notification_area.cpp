/*
 * Starts a watcher script under dbus-run-session in a child process that leads its own process
 * group, and talks to it over two pipes. Commands go to the child's standard input one line at a
 * time, and answers come back line by line from its standard output. Start takes the first line,
 * which must read "address …", as the bus address. Ask writes one command and parses one answer
 * line as JSON, and AskUntil repeats Ask. readLine keeps any bytes that arrive past a newline in
 * buffered_ for the next call. The destructor closes both pipes and waits for the child, killing
 * its group if it lingers.
 */
#include "support/notification_area.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace korvane::testsupport {

using namespace std::chrono_literals;

namespace {

// The script is looked up under $KORVANE_SOURCE, or under the current directory when that is
// unset.
std::string watcherScript() {
    const char* src = std::getenv("KORVANE_SOURCE");
    return std::string(src ? src : ".") + "/tests/support/watcher.py";
}

}  // namespace

base::Result<std::unique_ptr<NotificationArea>> NotificationArea::Start() {
    std::string script = watcherScript();
    if (::access(script.c_str(), R_OK) != 0) return base::Errorf("no watcher script at {}", script);
    int toChild[2], fromChild[2];
    // O_CLOEXEC is set on the originals, but the dup2 copies on descriptors 0 and 1 lose it, so
    // after exec the child keeps only those two ends.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        return base::Errorf("pipe: {}", std::strerror(errno));
    }
    pid_t pid = ::fork();
    if (pid < 0) return base::Errorf("fork: {}", std::strerror(errno));
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);  // the bus daemon's complaints about its file limit
        ::setpgid(0, 0);                 // the bus and the watcher end together
        ::execlp("dbus-run-session", "dbus-run-session", "--", "/usr/bin/python3", script.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    std::unique_ptr<NotificationArea> area(new NotificationArea);
    area->pid_ = pid;
    area->in_ = toChild[1];
    area->out_ = fromChild[0];
    // The first line may take up to 15 seconds, because the bus has to start before the script can
    // report its address.
    std::string first = area->readLine(15s);
    if (!first.starts_with("address ")) {
        return base::Errorf("the watcher did not start (dbus-run-session, python3-dbus): \"{}\"", first);
    }
    // The offset 8 is the length of "address ".
    area->address_ = first.substr(8);
    return area;
}

NotificationArea::~NotificationArea() {
    if (in_ >= 0) ::close(in_);  // the end of input ends the watcher, and dbus-run-session with it
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) {
        // Up to 50 checks 100 ms apart, about 5 seconds, before SIGKILL goes to -pid_, the whole
        // group created by setpgid in the child.
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(100ms);
        }
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string NotificationArea::readLine(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // A timeout returns an empty line, which Start and Ask both treat as no answer.
        if (left <= 0ms) return {};
        pollfd p{out_, POLLIN, 0};
        // A poll timeout or interruption goes back to the top of the loop, which recomputes the
        // time left and stops once none remains.
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(out_, buf, sizeof buf);
        // End of file or a read error also returns an empty line.
        if (n <= 0) return {};
        buffered_.append(buf, size_t(n));
    }
}

nlohmann::json NotificationArea::Ask(const std::string& command) {
    std::string line = command + "\n";
    if (::write(in_, line.data(), line.size()) != ssize_t(line.size())) return {{"error", "the watcher is gone"}};
    std::string answer = readLine(10s);
    // Parsing without exceptions turns text that is not JSON into a discarded value; its raw text
    // is kept in the error.
    auto j = nlohmann::json::parse(answer, nullptr, false);
    if (j.is_discarded()) return {{"error", "no answer: " + answer}};
    return j;
}

nlohmann::json NotificationArea::AskUntil(const std::string& command,
                                          const std::function<bool(const nlohmann::json&)>& check,
                                          std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        nlohmann::json j = Ask(command);
        // Ask runs at least once, and the deadline is checked only after a reply, so the last
        // answer comes back even when it still fails check.
        if (check(j) || std::chrono::steady_clock::now() > end) return j;
        std::this_thread::sleep_for(100ms);
    }
}

}  // namespace korvane::testsupport
