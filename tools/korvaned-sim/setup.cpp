/*
 * Implements the install, uninstall and service status, start, stop and restart commands that run
 * the simulator in the background. install validates the serve flags, pins --root to the parsed
 * root, and records the flags in service.json under the state directory. Later commands re-read
 * that marker through load, so they act on the paths the installed service uses. Liveness is
 * judged two ways: the socket answering (start, status) or the pid file naming a live process
 * (stop, and the pid shown by status). start spawns a detached serve and polls its socket; stop
 * ends the recorded pid and polls until it is gone.
 */
#include "setup.h"

#include "cli.h"
#include "ipc/json.h"
#include "serve.h"
#include "store.h"
#include "store/store.h"
#include "unixhttp.h"

#include "platform/path.h"
#include "platform/process.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace korvane::sim {

namespace {

using namespace std::chrono_literals;

struct Service {
    Paths paths;          // where the service lives (from the recorded flags when installed)
    std::string marker;   // service.json
    // True whenever the marker can be read, even when its JSON yields no args.
    bool installed = false;
    std::vector<std::string> args;  // the flags recorded by install
};

std::string markerPath(const Paths& p) { return p.stateDir + "/service.json"; }

int pidOf(const Paths& p) {
    auto text = store::ReadFile(PidFile(p));
    if (!text) return 0;
    // pidOf returns 0 both for a missing pid file and for a process that is no longer alive;
    // callers read 0 as not running.
    int pid = std::atoi(text->c_str());
    return platform::ProcessAlive(pid) ? pid : 0;
}

// Something must answer on the socket, so a process that is up but not yet listening counts as not
// running.
bool running(const Paths& p) { return UnixAnswers(p.socket); }

// The service as the flags name it, with what install recorded.
base::Result<Service> load(const std::vector<std::string>& flags) {
    auto parsed = ParseServe(flags);
    // A non-negative exitCode means parsing ended the command itself, so there is no service to
    // describe.
    if (parsed.exitCode >= 0) return base::Errorf("invalid flags");
    Service s;
    s.paths = parsed.options.paths;
    s.marker = markerPath(s.paths);
    auto text = store::ReadFile(s.marker);
    // Without a marker the service counts as not installed and its paths come from the given
    // flags.
    if (!text) return s;
    s.installed = true;
    auto j = ipc::ParseJSON(*text);
    if (j && j->is_object() && (*j)["args"].is_array()) {
        for (const auto& a : (*j)["args"]) {
            if (a.is_string()) s.args.push_back(a.get<std::string>());
        }
        // If the recorded flags no longer parse, the paths from the given flags stay in use.
        if (auto again = ParseServe(s.args); again.exitCode < 0) s.paths = again.options.paths;
    }
    return s;
}

// Starts `korvaned-sim serve ARGS` detached from this process (its own session, output to the log) and
// waits up to 10 seconds for its socket to answer.
int start(const Service& s) {
    if (running(s.paths)) {
        std::printf("korvaned: already running\n");
        return 0;
    }
    std::string log = LogFile(s.paths);
    std::vector<std::string> argv = {"serve"};
    argv.insert(argv.end(), s.args.begin(), s.args.end());
    if (auto err = platform::StartDetached(SelfPath(), argv, log)) {
        std::fprintf(stderr, "korvaned-sim: %s\n", err.Text().c_str());
        return 1;
    }
    // Polls every 50 ms for up to 10 seconds; the detached child is not stopped if it is still
    // coming up when this gives up.
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (running(s.paths)) {
            std::printf("korvaned: started\n");
            return 0;
        }
        std::this_thread::sleep_for(50ms);
    }
    std::fprintf(stderr, "korvaned-sim: the service did not come up; see %s\n", log.c_str());
    return 1;
}

int stop(const Service& s) {
    int pid = pidOf(s.paths);
    if (!pid) {
        std::printf("korvaned: not running\n");
        return 0;
    }
    if (auto err = platform::EndProcess(pid)) {
        std::fprintf(stderr, "korvaned-sim: %s\n", err.Text().c_str());
        return 1;
    }
    // Polls every 20 ms for up to 10 seconds; a process that outlives that makes stop return 1.
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (!platform::ProcessAlive(pid)) {
            std::printf("korvaned: stopped\n");
            return 0;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::fprintf(stderr, "korvaned-sim: process %d did not stop\n", pid);
    return 1;
}

int status(const Service& s) {
    if (running(s.paths)) {
        int pid = pidOf(s.paths);
        // The pid is left out when the socket answers but the pid file is missing or names a dead
        // process.
        std::printf(pid ? "korvaned: running (pid %d)\n" : "korvaned: running\n", pid);
    } else if (!s.installed) {
        std::printf("korvaned: not installed\n");
    } else {
        std::printf("korvaned: stopped\n");
    }
    return 0;
}

}  // namespace

int Setup(const std::vector<std::string>& args) {
    // args must hold at least the command name.
    const std::string& cmd = args.front();
    if (cmd == "install") {
        std::vector<std::string> flags;
        bool startToo = false;
        for (size_t i = 1; i < args.size(); ++i) {
            // --start belongs to install itself and is not recorded with the serve flags.
            if (args[i] == "--start") startToo = true;
            else flags.push_back(args[i]);
        }
        auto parsed = ParseServe(flags);
        // Passes status 0 through and turns any other parse outcome into usage status 2.
        if (parsed.exitCode >= 0) return parsed.exitCode == 0 ? 0 : 2;
        Store store(parsed.options.paths);
        if (auto err = store.EnsureDirs()) {
            std::fprintf(stderr, "korvaned-sim: %s\n", err.Text().c_str());
            return 1;
        }
        // Relative paths would change meaning once the service runs from elsewhere.
        if (!parsed.options.root.empty()) {
            // Drops both the "--root VALUE" and "--root=VALUE" forms, then prepends the parsed
            // root; e.g. {"--tcp", "h:1", "--root", "r"} becomes {"--root", <parsed root>,
            // "--tcp", "h:1"}.
            std::vector<std::string> kept;
            for (size_t i = 0; i < flags.size(); ++i) {
                if (flags[i] == "--root") ++i;
                else if (!flags[i].starts_with("--root=")) kept.push_back(flags[i]);
            }
            flags = kept;
            flags.insert(flags.begin(), {"--root", parsed.options.root});
        }
        ipc::Json j = {{"installed", true}, {"args", flags}};
        if (auto err = store::WriteFile(markerPath(parsed.options.paths), j.dump(2) + "\n", 0600)) {
            std::fprintf(stderr, "korvaned-sim: %s\n", err.Text().c_str());
            return 1;
        }
        std::printf("korvaned: installed\n");
        if (!startToo) return 0;
        // Reloads through the marker just written, so start runs with the recorded flags.
        auto s = load(flags);
        return s ? start(*s) : 1;
    }

    // E.g. {"service", "status", "--root", "r"} gives sub "status" and flags {"--root", "r"};
    // {"uninstall", "--root", "r"} gives no sub and flags {"--root", "r"}.
    std::string sub = cmd == "service" && args.size() > 1 ? args[1] : "";
    std::vector<std::string> flags(args.begin() + (cmd == "service" ? std::min<size_t>(2, args.size()) : 1), args.end());
    auto s = load(flags);
    if (!s) {
        std::fprintf(stderr, "korvaned-sim: %s\n", s.error().Text().c_str());
        return 2;
    }
    if (cmd == "uninstall") {
        // If stop fails, the marker stays and the service remains installed.
        if (int rc = stop(*s)) return rc;
        std::error_code ec;
        std::filesystem::remove(platform::FilePath(s->marker), ec);
        std::printf("korvaned: uninstalled\n");
        return 0;
    }
    if (sub == "status") return status(*s);
    if (sub == "start" || sub == "restart") {
        // Only start and restart need the recorded flags; status and stop also work on a service
        // that was never installed.
        if (!s->installed) {
            std::fprintf(stderr, "korvaned: not installed (run: korvaned-sim install)\n");
            return 1;
        }
        if (sub == "restart") {
            // A failed stop returns before start is attempted.
            if (int rc = stop(*s)) return rc;
        }
        return start(*s);
    }
    if (sub == "stop") return stop(*s);
    // Any other command or subcommand ends here with status 2.
    std::fprintf(stderr, "korvaned-sim: usage: service status|start|stop|restart\n");
    return 2;
}

}  // namespace korvane::sim
