// A korvaned-sim process for end-to-end tests: started in a fresh temporary root on its own unix socket
// (and optionally TCP), waited for until it answers, driven into faults through its admin socket, and
// stopped (its root removed) when the object goes away.
//
//   auto sim = testsupport::SimProcess::Start({"--signed-in"});
//   ASSERT_TRUE(sim) << sim.error().Text();
//   ipc::Client c = (*sim)->Client();
//   (*sim)->Fault("fail", R"({"route":"POST /v1/vpn/connect","code":"engine_error"})");
//
// By default the simulated world runs fast (SimProcess::FastFlags): tens of milliseconds per step; later
// flags win, so a test can still ask for any timing.
#pragma once

#include "base/error.h"
#include "ipc/client.h"
#include "korvaned-sim/unixhttp.h"

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::testsupport {

struct SimConfig {
    std::vector<std::string> flags;          // korvaned-sim flags, after the fast defaults
    bool fast = true;                        // start from FastFlags()
    bool tcp = false;                        // also listen on 127.0.0.1 (a free port), token required
    std::map<std::string, std::string> env;  // extra environment for the process (KORVANE_TOKEN, …)
    std::string root;                        // use this root (kept afterwards) instead of a fresh one
    int maxFiles = 0;                        // the process's limit on open descriptors; 0: inherited
                                             // (POSIX only: Windows has no such limit)
    std::chrono::milliseconds startTimeout{10000};
};

class SimProcess {
public:
    // Starts the simulator and waits until GET /v1/status answers. Errors: the binary is missing
    // ($KORVANE_BIN/korvaned-sim), it exited, or it did not answer in time (its output is in the error).
    static base::Result<std::unique_ptr<SimProcess>> Start(SimConfig config);
    // The same with these flags and every other setting at its default.
    static base::Result<std::unique_ptr<SimProcess>> Start(std::vector<std::string> flags = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The short timings used unless SimConfig::fast is false.
    static std::vector<std::string> FastFlags();
    // The korvaned-sim binary: $KORVANE_BIN/korvaned-sim.
    static std::string Binary();

    const std::string& Root() const { return root_; }
    // The control socket's path (on Windows the control pipe's name, unique to this simulator).
    const std::string& Socket() const { return socket_; }
    std::string AdminSocket() const { return Socket() + ".admin"; }
    // "unix:<socket>" ("npipe:<name>" on Windows).
    std::string Endpoint() const;
    // "tcp:127.0.0.1:PORT" when started with tcp, else empty.
    std::string TCPEndpoint() const { return tcp_.empty() ? std::string() : "tcp:" + tcp_; }
    // The access token the simulator wrote to state/ipc.token (empty without tcp).
    std::string Token() const;
    // The sign-in page's base URL ("http://127.0.0.1:PORT").
    const std::string& PageURL() const { return page_; }
    pid_t Pid() const { return pid_; }
    // The environment that points a client program at this simulator: KORVANE_ROOT (and KORVANE_TOKEN with tcp).
    std::map<std::string, std::string> ClientEnv() const;

    // A client for the unix endpoint (or, with viaTCP, the TCP one with the token).
    ipc::Client Client(std::chrono::nanoseconds timeout = std::chrono::seconds(10), ipc::ClientOptions options = {},
                       bool viaTCP = false) const;

    // POST /fault/NAME (or /login/…, when `name` starts with "/") on the admin socket with a JSON object;
    // answers the reply body. Errors: the request failed or the admin reply says "ok": false.
    base::Result<std::string> Fault(std::string_view name, std::string_view json = "{}") const;
    // Any admin request; answers the reply body.
    base::Result<std::string> Admin(std::string_view method, std::string_view path, std::string_view json = {}) const;
    // A raw HTTP request to the control socket, for what the typed client cannot send.
    base::Result<sim::HttpResult> Raw(std::string_view method, std::string_view path, std::string_view body = {},
                                      const std::vector<std::string>& headers = {}) const;

    // Waits until GET /v1/status answers with a version (after a restart, for example). A process that is
    // about to restart still answers until it leaves: wait for it to go first (its event streams end once
    // it no longer accepts connections).
    base::Error WaitReady(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // SIGTERM, then waits for the exit (SIGKILL after 5 seconds); returns the exit status, or -signal.
    int Stop();
    // SIGKILL and reap.
    void Kill();
    // Whether the process has exited (reaping it if so); its status goes to `status`.
    bool Exited(int* status = nullptr);
    // What the process wrote to standard output and error so far.
    std::string Output() const;

private:
    SimProcess() = default;
    // The per-platform halves (sim_process_posix.cpp, sim_process_windows.cpp): the root (a fresh temporary
    // one when `given` is empty) and the control endpoint, which on Windows is a pipe named for this
    // simulator; the endpoint the simulator would take from its root by itself; starting the process.
    base::Error makeRoot(const std::string& given);
    std::string rootEndpoint() const;
    base::Error spawn(const std::vector<std::string>& args, const SimConfig& config);
    std::string root_;
    std::string socket_;
    bool ownRoot_ = false;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string tcp_;
    std::string page_;
};

}  // namespace korvane::testsupport
