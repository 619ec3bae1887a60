// Running the real kvctl binary (or another of the programs) as a user would: through pipes (standard output
// and error apart) or on a pseudo-terminal (both on the terminal, as a person sees them).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testsupport {
class ReachableCopy;  // support/other_user.h (POSIX only)
}

namespace korvane::kvctltest {

struct Output {
    int status = -1;  // exit status, or -signal
    std::string out, err;  // on a terminal, everything is in `out` with "\r\n" turned into "\n"
};

struct Options {
    std::map<std::string, std::string> env{};  // on top of a clean environment (no colour or locale settings)
    std::string input{};                     // standard input, then end of input
    bool terminal = false;                   // run on a pseudo-terminal
    bool keepInputOpen = false;              // leave standard input open (a person who has not typed yet)
    int uid = -1;                            // run a reachable copy as this user (and group of the same
                                             // number); -1: as we are
    std::string program{};                   // the program to run with the arguments; empty: kvctl
};

class Process {
public:
    Process(const std::vector<std::string>& args, Options options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Reads output until `text` appears in standard output (or error), or the time is up.
    bool WaitFor(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
    bool WaitForErr(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void Signal(int sig);
    // Waits for the exit (killing the process after `limit`) and returns everything it wrote.
    Output Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    bool pump(std::chrono::milliseconds limit, const std::function<bool()>& done);
    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1, inFd_ = -1;
    bool terminal_;
    Output o_;
    std::unique_ptr<testsupport::ReachableCopy> copy_;  // what runs as another user
};

// The kvctl binary under test: $KORVANE_BIN/kvctl.
std::string KvctlBinary();

// Runs kvctl to its end.
Output Kvctl(const std::vector<std::string>& args, Options options = {});

}  // namespace korvane::kvctltest
