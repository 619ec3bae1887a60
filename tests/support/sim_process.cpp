/*
 * Holds the platform-neutral half of SimProcess. Start builds the simulator's command line: the
 * root, an endpoint when needed, the fast timings, TCP, and then the caller's flags. It starts the
 * process through the per-platform spawn, waits until GET /v1/status answers, and reads the TCP
 * address, the page URL and, if still unknown, the pid from the admin GET /state. The other
 * methods send requests to the control socket or to its ".admin" sibling through sim::UnixRequest,
 * or read files the simulator writes into its root. The destructor stops a process that is still
 * running and removes a root that it created itself.
 */
#include "support/sim_process.h"

#include "ipc/json.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvane::testsupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> SimProcess::FastFlags() {
    // The fixed seed 1 makes the simulated world repeat from run to run.
    return {"--seed", "1", "--connect-delay", "60ms", "--disconnect-delay", "20ms", "--reconnect-delay", "80ms",
            "--stats-interval", "50ms", "--probe-delay", "20ms", "--download-delay", "40ms",
            "--restart-downtime", "150ms"};
}

std::string SimProcess::Binary() {
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : "build/bin") + "/korvaned-sim";
}

base::Result<std::unique_ptr<SimProcess>> SimProcess::Start(SimConfig cfg) {
    std::unique_ptr<SimProcess> p(new SimProcess());
    // A root given by the caller is kept after the process ends; only a fresh one is removed by
    // the destructor.
    p->ownRoot_ = cfg.root.empty();
    if (auto err = p->makeRoot(cfg.root)) return err;
    std::vector<std::string> args = {"--root", p->root_};
    // --endpoint is passed only when it differs from the endpoint the simulator would derive from
    // its root.
    if (p->Endpoint() != p->rootEndpoint()) args.insert(args.end(), {"--endpoint", p->Endpoint()});
    if (cfg.fast) {
        auto fast = FastFlags();
        args.insert(args.end(), fast.begin(), fast.end());
    }
    // Port 0 lets the system choose a free port; the address actually bound is read back from
    // /state.
    if (cfg.tcp) args.insert(args.end(), {"--tcp", "127.0.0.1:0"});
    args.insert(args.end(), cfg.flags.begin(), cfg.flags.end());
    if (auto err = p->spawn(args, cfg)) return err;
    if (auto err = p->WaitReady(cfg.startTimeout)) {
        return base::Errorf("korvaned-sim did not start: {}\n{}", err, p->Output());
    }
    auto state = p->Admin("GET", "/state");
    // A failed or malformed /state reply is not an error: tcp_ and page_ simply stay empty.
    if (state) {
        auto j = ipc::ParseJSON(*state);
        if (j && j->is_object()) {
            p->tcp_ = j->value("tcp", "");
            p->page_ = j->value("page", "");
            if (p->pid_ <= 0) p->pid_ = j->value("pid", -1);  // a detached simulator (Windows)
        }
    }
    return p;
}

base::Result<std::unique_ptr<SimProcess>> SimProcess::Start(std::vector<std::string> flags) {
    SimConfig cfg;
    cfg.flags = std::move(flags);
    return Start(std::move(cfg));
}

SimProcess::~SimProcess() {
    // Exited reaps a process that has already ended, so Stop is sent only to one that is still
    // running.
    if (pid_ > 0 && !Exited()) Stop();
    if (ownRoot_) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

std::string SimProcess::Token() const {
    // Only the first line is read; a missing file gives an empty token.
    std::ifstream in(root_ + "/state/ipc.token");
    std::string t;
    std::getline(in, t);
    return t;
}

std::map<std::string, std::string> SimProcess::ClientEnv() const {
    std::map<std::string, std::string> env = {{"KORVANE_ROOT", root_}};
    if (!tcp_.empty()) env["KORVANE_TOKEN"] = Token();
    return env;
}

ipc::Client SimProcess::Client(std::chrono::nanoseconds timeout, ipc::ClientOptions options, bool viaTCP) const {
    auto ep = ipc::ParseEndpoint(viaTCP ? TCPEndpoint() : Endpoint());
    // The token is sent only over TCP; the unix endpoint gets an empty one.
    return ipc::NewClient(*ep, viaTCP ? Token() : std::string(), timeout, options);
}

base::Result<std::string> SimProcess::Admin(std::string_view method, std::string_view path,
                                            std::string_view json) const {
    auto r = sim::UnixRequest(AdminSocket(), method, path, json);
    if (!r) return r.error();
    return r->body;
}

base::Result<std::string> SimProcess::Fault(std::string_view name, std::string_view json) const {
    // "fail" becomes "/fault/fail", while a name like "/login/x" is used exactly as given.
    std::string path = name.starts_with("/") ? std::string(name) : "/fault/" + std::string(name);
    auto r = sim::UnixRequest(AdminSocket(), "POST", path, json);
    if (!r) return r.error();
    // Unlike Admin, any reply other than 200 becomes an error carrying the status and body.
    if (r->status != 200) return base::Errorf("admin {}: HTTP {}: {}", path, r->status, r->body);
    return r->body;
}

base::Result<sim::HttpResult> SimProcess::Raw(std::string_view method, std::string_view path, std::string_view body,
                                              const std::vector<std::string>& headers) const {
    return sim::UnixRequest(Socket(), method, path, body, 10s, headers);
}

base::Error SimProcess::WaitReady(std::chrono::milliseconds timeout) const {
    auto until = std::chrono::steady_clock::now() + timeout;
    // last starts with a reason, so a timeout before any request has been tried still explains
    // itself.
    base::Error last = base::New("not tried");
    while (std::chrono::steady_clock::now() < until) {
        // Exited reaps the process and records status_, which is why this const method casts away
        // const.
        if (const_cast<SimProcess*>(this)->Exited()) return base::Errorf("exited with status {}", status_);
        auto r = sim::UnixRequest(Socket(), "GET", "/v1/status", {}, 1s);
        // Ready means status 200 with a body that contains a "version" key.
        if (r && r->status == 200 && r->body.find("\"version\"") != std::string::npos) return {};
        last = r ? base::Errorf("HTTP {}", r->status) : r.error();
        std::this_thread::sleep_for(20ms);
    }
    return base::Wrap(last, "no answer within {}ms: {}", timeout.count(), last);
}

std::string SimProcess::Output() const {
    // The simulator's output is collected in sim.out inside its root, and the whole file is
    // returned.
    std::ifstream in(root_ + "/sim.out");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace korvane::testsupport
