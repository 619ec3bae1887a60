// Makes the background service reachable before the controller links to it: finds an endpoint that answers,
// and when none does, asks the service's own program what state the service is in, runs the one setup
// command that fits with administrator approval, and waits for the endpoint to come up. Each phase is
// reported with a sentence for the user.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "discover/discover.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::gui::supervisor {

// "korvaned was not found beside this application or on PATH"
extern const base::Error ErrDaemonNotFound;
// "administrator approval was declined"
extern const base::Error ErrApprovalDeclined;

// Called with a phase ("searching", "installing", "starting", "waiting", "blocked"), the sentence to show,
// and always no error. A "blocked" sentence is the reason to show when the call fails.
using Progress = std::function<void(std::string_view phase, std::string_view message, const base::Error& err)>;

// What the controller needs of a supervisor; tests put a stand-in in its place.
class Reacher {
public:
    virtual ~Reacher() = default;
    // Finds the service, setting it up or starting it (with administrator approval) when needed.
    virtual base::Result<discover::Found> Ensure(const base::Context& ctx, const Progress& progress) = 0;
    // Only looks: discovery with the configured endpoint; no setup, no prompt, no progress.
    virtual base::Result<discover::Found> Probe(const base::Context& ctx) = 0;
};

// The operating-system work of the supervisor, replaceable in tests.
class Host {
public:
    virtual ~Host() = default;
    virtual base::Result<discover::Found> Find(const base::Context& ctx, std::string_view endpoint) = 0;
    // The path of the running program (links resolved when possible).
    virtual base::Result<std::string> Executable() = 0;
    // The program `name` on the executable search path.
    virtual base::Result<std::string> LookPath(std::string_view name) = 0;
    // Whether `path` exists and is not a directory.
    virtual bool IsFile(const std::string& path) = 0;
    // Runs `program args` hidden, without a shell, stdin from the null device, ended after `limit` or when
    // ctx ends; returns its standard output and error together, and the run's error (a non-zero exit, a
    // time-out, a failure to start) beside it.
    struct Output {
        std::string text;
        base::Error err;
    };
    virtual Output RunHidden(const base::Context& ctx, const std::string& program, const std::vector<std::string>& args,
                             std::chrono::nanoseconds limit) = 0;
    // A process started with administrator approval.
    class Elevated {
    public:
        virtual ~Elevated() = default;
        // Whether it has ended; an error when that cannot be found out.
        virtual base::Result<bool> Exited() = 0;
        // Its exit status once ended; platform::ErrElevationDeclined when the status says the user declined.
        virtual base::Result<int> ExitCode() = 0;
    };
    // Starts `program args` with administrator approval (the approval prompt may block). A null process
    // means it ran to completion already. Errors: platform::ErrElevationDeclined, or why no approval could
    // be asked for.
    virtual base::Result<std::unique_ptr<Elevated>> StartElevated(const std::string& program,
                                                                  const std::vector<std::string>& args) = 0;
    // The time now, and a wait that ends early (with the context's error) when ctx ends.
    virtual std::chrono::steady_clock::time_point Now() = 0;
    virtual base::Error Sleep(const base::Context& ctx, std::chrono::nanoseconds d) = 0;
};

// This machine: discovery, the running program's path, PATH, child processes and the elevation tool.
// Tests and tools may name a stand-in approval tool (`elevator`; default "pkexec" on Linux) and the path this
// program should count as its own (`executable`; default the running executable).
std::shared_ptr<Host> SystemHost(std::string elevator = "", std::string executable = "");

enum class serviceState { serviceUnrecognised, serviceNotInstalled, serviceStopped, serviceRunning };

class Supervisor final : public Reacher {
public:
    // `endpoint`: the command-line endpoint ("scheme:address"); empty means discover it.
    explicit Supervisor(std::string endpoint, std::shared_ptr<Host> host = SystemHost());

    // Report "searching" and discover. When nothing answers: locate the program (ErrDaemonNotFound when it
    // is missing); when the service refused this account, run "install --start" elevated once between two
    // successful discoveries (a second refusal reports "blocked" and returns the discovery error); otherwise
    // read the service's state and install, start or just wait. Then report "waiting" and wait up to 20 s
    // for the endpoint. Every failure but a cancelled wait reports "blocked" first. Honours ctx throughout
    // except the approval prompt itself.
    base::Result<discover::Found> Ensure(const base::Context& ctx, const Progress& progress) override;
    base::Result<discover::Found> Probe(const base::Context& ctx) override;

    const std::string Endpoint;

private:
    friend struct SupervisorTesting;  // testing.h: the steps of Ensure, for its tests

    // The steps of Ensure.
    base::Result<discover::Found> waitForDaemon(const base::Context& ctx, std::string_view endpoint);
    base::Result<serviceState> serviceStatus(const base::Context& ctx, const std::string& program);
    base::Result<std::string> daemonBinary();
    // Errors: ErrApprovalDeclined; "ask for administrator approval: %w"; "wait for the setup to finish: %w";
    // "read the setup result: %w"; "setting up the background service failed (exit %d)"; ctx's error.
    base::Error runElevated(const base::Context& ctx, const std::string& program, const std::vector<std::string>& args);
    base::Error waitProcess(const base::Context& ctx, Host::Elevated& process);
    base::Result<discover::Found> await(const base::Context& ctx,
                                        const std::function<void(std::string_view, std::string_view)>& report);

    std::shared_ptr<Host> host;
    bool repaired = false;  // an access repair was tried since an endpoint was last found
};

// The service state named by `service status` output: "not installed"/"not-installed", then "running", then
// "stopped"/"failed" (case ignored); otherwise unrecognised.
serviceState parseServiceStatus(std::string_view text);

// The arguments joined by blanks; one holding a blank or a double quote is put in double quotes with each
// double quote backslash-escaped. Backslashes are not doubled.
std::string quoteArgs(const std::vector<std::string>& args);

}  // namespace korvane::gui::supervisor
