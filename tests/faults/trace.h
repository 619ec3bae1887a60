// korvane-trace driven line by line: actions are sent while it runs, and its printed lines are waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testsupport {
class ReachableCopy;
}

namespace korvane::faulttest {

class Trace {
public:
    // Starts $KORVANE_BIN/korvane-trace with `args`; with `uid` >= 0 a reachable copy runs as that user.
    explicit Trace(const std::vector<std::string>& args, int uid = -1);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Sends one action line.
    void Send(std::string_view action);
    // Waits for a printed line that holds every one of `parts`; returns it, or "" when none came in time.
    std::string WaitLine(const std::vector<std::string>& parts,
                         std::chrono::milliseconds limit = std::chrono::seconds(15));
    // Ends the input and waits for the exit (killing the process after `limit`); the exit status, or -signal.
    int Quit(std::chrono::milliseconds limit = std::chrono::seconds(15));
    // Everything printed so far (standard output and error together).
    const std::string& Output() const { return out_; }
    pid_t Pid() const { return pid_; }

private:
    bool readSome(std::chrono::milliseconds limit);
    pid_t pid_ = -1;
    int in_ = -1, outFd_ = -1;
    std::string out_;
    size_t scanned_ = 0;  // lines before this offset were already matched or passed over
    std::unique_ptr<testsupport::ReachableCopy> copy_;
};

}  // namespace korvane::faulttest
