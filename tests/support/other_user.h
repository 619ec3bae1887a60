// Running a child as another user, for the tests of refused access and of what a neighbour on the same
// computer can do (as uid 65534, "nobody").
//
// The build a test runs from may sit in a private directory (a clone inside a folder of mode 0700), which
// the other user cannot traverse: what such a child runs is copied first to a fresh directory that every
// user can reach (ReachableCopy). Only root can start a child as another user; tests that need it skip
// with CannotSwitchUser()'s reason otherwise.
//
//   if (auto why = testsupport::CannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
//   auto run = testsupport::RunAs(testsupport::kNobody, testsupport::KorvaneBinary("kvctl"), {"status"}, env);
#pragma once

#include "base/error.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvane::testsupport {

inline constexpr uid_t kNobody = 65534;

// Why this process cannot start a child as another user; empty when it can (it runs as root).
std::string CannotSwitchUser();

// A copy of the program at `program` in a fresh directory under /tmp (mode 0755, the copy 0755), removed
// with the object; along with it, the sanitizers' suppression file named in LSAN_OPTIONS, if any.
class ReachableCopy {
public:
    static base::Result<std::unique_ptr<ReachableCopy>> Of(const std::string& program);
    ~ReachableCopy();
    ReachableCopy(const ReachableCopy&) = delete;
    ReachableCopy& operator=(const ReachableCopy&) = delete;

    const std::string& Path() const { return path_; }
    // The environment entry "LSAN_OPTIONS=…" pointing at the copied suppression file (empty when there
    // is none to copy).
    const std::string& LeakOptions() const { return lsan_; }
    // Puts LeakOptions() in place of any "LSAN_OPTIONS=…" entry of `env`; leaves `env` alone when there is
    // none to copy.
    void UseLeakOptions(std::vector<std::string>& env) const;

private:
    ReachableCopy() = default;
    std::string dir_, path_, lsan_;
};

// In a child after fork: becomes `uid`, with the group of the same number and no supplementary groups.
// Exits with status 125 when that fails.
void BecomeUser(uid_t uid);

// Forks a child that becomes `uid` and then runs `body`, whose result is the child's exit status.
// Returns the child's pid.
base::Result<pid_t> ForkAs(uid_t uid, const std::function<int()>& body);

// Waits for a child, killing it once `limit` has passed; its exit status, or -signal.
int WaitChild(pid_t pid, std::chrono::milliseconds limit);

struct Outcome {
    int status = -1;     // exit status, -signal, or 125 when the user could not be switched
    std::string output;  // standard output and error together
};

// Runs a ReachableCopy of `program` with `args` as `uid`: in the working directory /, with exactly
// `env` (LSAN_OPTIONS pointed at the copied suppressions), standard input from /dev/null, for at most
// `limit`.
base::Result<Outcome> RunAs(uid_t uid, const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& env,
                            std::chrono::milliseconds limit = std::chrono::seconds(30));

// A program of this build: $KORVANE_BIN/<name>.
std::string KorvaneBinary(const std::string& name);

// This process's environment as "NAME=value" entries.
std::vector<std::string> CurrentEnv();

}  // namespace korvane::testsupport
