#include "support/sim_process.h"

#include "ipc/json.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvane::testsupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> SimProcess::FastFlags() {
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
    if (cfg.root.empty()) {
        char tmpl[] = "/tmp/korvane-sim-XXXXXX";
        if (!::mkdtemp(tmpl)) return base::Errorf("mkdtemp: {}", std::strerror(errno));
        p->root_ = tmpl;
        p->ownRoot_ = true;
    } else {
        p->root_ = cfg.root;
        fs::create_directories(p->root_);
    }
    std::string bin = Binary();
    if (::access(bin.c_str(), X_OK) != 0) return base::Errorf("no simulator at {}", bin);

    std::vector<std::string> args = {bin, "--root", p->root_};
    if (cfg.fast) {
        auto fast = FastFlags();
        args.insert(args.end(), fast.begin(), fast.end());
    }
    if (cfg.tcp) args.insert(args.end(), {"--tcp", "127.0.0.1:0"});
    args.insert(args.end(), cfg.flags.begin(), cfg.flags.end());
    std::string out = p->root_ + "/sim.out";

    pid_t pid = ::fork();
    if (pid < 0) return base::Errorf("fork: {}", std::strerror(errno));
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        for (const auto& [k, v] : cfg.env) ::setenv(k.c_str(), v.c_str(), 1);
        if (cfg.maxFiles > 0) {
            rlimit files{static_cast<rlim_t>(cfg.maxFiles), static_cast<rlim_t>(cfg.maxFiles)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        ::unsetenv("KORVANE_ENDPOINT");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    p->pid_ = pid;
    if (auto err = p->WaitReady(cfg.startTimeout)) {
        return base::Errorf("korvaned-sim did not start: {}\n{}", err, p->Output());
    }
    auto state = p->Admin("GET", "/state");
    if (state) {
        auto j = ipc::ParseJSON(*state);
        if (j && j->is_object()) {
            p->tcp_ = j->value("tcp", "");
            p->page_ = j->value("page", "");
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
    if (pid_ > 0 && !Exited()) Stop();
    if (ownRoot_) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

std::string SimProcess::Token() const {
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
    return ipc::NewClient(*ep, viaTCP ? Token() : std::string(), timeout, options);
}

base::Result<std::string> SimProcess::Admin(std::string_view method, std::string_view path,
                                            std::string_view json) const {
    auto r = sim::UnixRequest(AdminSocket(), method, path, json);
    if (!r) return r.error();
    return r->body;
}

base::Result<std::string> SimProcess::Fault(std::string_view name, std::string_view json) const {
    std::string path = name.starts_with("/") ? std::string(name) : "/fault/" + std::string(name);
    auto r = sim::UnixRequest(AdminSocket(), "POST", path, json);
    if (!r) return r.error();
    if (r->status != 200) return base::Errorf("admin {}: HTTP {}: {}", path, r->status, r->body);
    return r->body;
}

base::Result<sim::HttpResult> SimProcess::Raw(std::string_view method, std::string_view path, std::string_view body,
                                              const std::vector<std::string>& headers) const {
    return sim::UnixRequest(Socket(), method, path, body, 10s, headers);
}

base::Error SimProcess::WaitReady(std::chrono::milliseconds timeout) const {
    auto until = std::chrono::steady_clock::now() + timeout;
    base::Error last = base::New("not tried");
    while (std::chrono::steady_clock::now() < until) {
        if (const_cast<SimProcess*>(this)->Exited()) return base::Errorf("exited with status {}", status_);
        auto r = sim::UnixRequest(Socket(), "GET", "/v1/status", {}, 1s);
        if (r && r->status == 200 && r->body.find("\"version\"") != std::string::npos) return {};
        last = r ? base::Errorf("HTTP {}", r->status) : r.error();
        std::this_thread::sleep_for(20ms);
    }
    return base::Wrap(last, "no answer within {}ms: {}", timeout.count(), last);
}

bool SimProcess::Exited(int* status) {
    if (!reaped_ && pid_ > 0) {
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        }
    }
    if (status) *status = status_;
    return reaped_;
}

int SimProcess::Stop() {
    if (Exited()) return status_;
    ::kill(pid_, SIGTERM);
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        if (Exited()) return status_;
        std::this_thread::sleep_for(10ms);
    }
    Kill();
    return status_;
}

void SimProcess::Kill() {
    if (Exited()) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    reaped_ = true;
    status_ = -SIGKILL;
}

std::string SimProcess::Output() const {
    std::ifstream in(root_ + "/sim.out");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace korvane::testsupport
