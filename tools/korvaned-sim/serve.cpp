/*
 * Runs the simulated service in the foreground. Serve prepares the store and access token, then
 * opens the client, admin, optional TCP and sign-in page listeners on one io_context, each routed
 * to a Sim method. It blocks in io.run() until the callback handed to sim.Start stops the loop.
 * The Sim then chooses how the process ends: an immediate status-70 exit, a normal return that
 * deletes the pid file, or reexec, which sleeps for the downtime and runs the program again with
 * the same arguments. The listeners and the Sim live in an inner scope, so they are torn down
 * before any re-exec.
 */
#include "serve.h"

#include "cli.h"
#include "paths/rules.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/process.h"
#include "server.h"
#include "sim.h"
#include "store.h"
#include "store/store.h"

#include <boost/asio/signal_set.hpp>

#include <fmt/format.h>

#ifndef _WIN32
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

namespace korvane::sim {

namespace asio = boost::asio;

// Serve writes this file with its process id once every listener is up, and deletes it on a normal
// return; pidOf in setup.cpp reads it.
std::string PidFile(const Paths& p) { return p.runtimeDir + "/korvaned.pid"; }

std::string SelfPath() {
    auto p = platform::Executable();
    // Falls back to the bare name "korvaned-sim" when the platform yields no path.
    return p ? *p : std::string("korvaned-sim");
}

namespace {

// 128 random bits as hex, from the kernel's generator.
std::string newToken() {
    std::random_device rd;
    std::string t;
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        // Each draw appends eight hex digits, two per byte from the lowest byte up, so eight draws
        // make a 64-character token; e.g. v = 0x12345678 appends "78563412".
        unsigned v = rd();
        for (int k = 0; k < 4; ++k, v >>= 8) {
            t += digits[(v >> 4) & 15];
            t += digits[v & 15];
        }
    }
    return t;
}

int fail(const base::Error& err) {
    std::fprintf(stderr, "korvaned-sim: %s\n", err.Text().c_str());
    return 1;
}

// Runs this program again with `argv` after `downtime`. On Windows the new process writes to `logFile`.
[[noreturn]] void reexec(const std::vector<std::string>& argv, Duration downtime, [[maybe_unused]] const std::string& logFile) {
    // The downtime passes before the replacement exists, so for that long nothing answers on the
    // service's endpoints.
    std::this_thread::sleep_for(downtime);
#ifdef _WIN32
    // No exec here: the replacement is a new process (with a new id), started before this one ends.
    if (auto err = platform::StartDetached(SelfPath(), {argv.begin() + 1, argv.end()}, logFile)) {
        std::fprintf(stderr, "korvaned-sim: restart failed: %s\n", err.Text().c_str());
        std::_Exit(1);
    }
    std::_Exit(0);
#else
    // Nothing of this process may leak into the next one (a listening socket would keep its port busy).
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    std::vector<char*> args;
    // execv takes a mutable, null-terminated char* array; the strings stay alive because exec
    // either replaces the process or fails into _Exit.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv("/proc/self/exe", args.data());
    std::fprintf(stderr, "korvaned-sim: restart failed: %s\n", std::strerror(errno));
    std::_Exit(1);
#endif
}

}  // namespace

int Serve(Options o, const std::vector<std::string>& argv) {
#ifdef SIGPIPE
    // With SIGPIPE ignored, writing to a peer that has gone away fails on that connection instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    Store store(o.paths);
    // The directories must exist before the token and pid file are written.
    if (auto err = store.EnsureDirs()) return fail(err);
    auto config = store.LoadConfig(o.updateSection);
    if (!config) return fail(config.error());
    // SIGHUP restarts the service, so this command finishes an update whether or not it was installed.
    if (o.restartCommand.empty()) o.restartCommand = fmt::format("kill -HUP {}", platform::ProcessID());
    std::string token = platform::Getenv("KORVANE_TOKEN");
    if (!o.tcp.empty()) {
        if (!Loopback(o.tcp)) {
            std::fprintf(stderr, "korvaned-sim: warning: the TCP listener on %s accepts connections from other "
                                 "computers\n", o.tcp.c_str());
        }
        // A token is only needed, and only written to the store, when TCP is enabled; an empty
        // KORVANE_TOKEN gets a fresh random one.
        if (token.empty()) token = newToken();
        if (auto err = store.WriteToken(token)) return fail(err);
    }

    Exit exit = Exit::Normal;
    Duration downtime{0};
    {
        asio::io_context io;
        Sim sim(io, o, store, std::move(*config), store.LoadState(), token);
        Server server(io);
        // 0660 opens the client socket to o.group as well; the admin socket below stays
        // owner-only.
        unsigned mode = o.group.empty() ? 0600 : 0660;
        if (auto err = server.ListenLocal(o.paths.socket, mode, o.group, [&](Request r) { return sim.Handle(std::move(r)); })) {
            return fail(err);
        }
        if (auto err = server.ListenLocal(o.paths.admin, 0600, "", [&](Request r) { return sim.Admin(std::move(r)); })) {
            return fail(err);
        }
        if (!o.tcp.empty()) {
            auto port = server.ListenTCP(o.tcp, [&](Request r) { return sim.Handle(std::move(r)); },
                                         [&](std::string_view token) { return sim.Admits(token); });
            if (!port) return fail(port.error());
            sim.SetTCPAddress(o.tcp.substr(0, o.tcp.rfind(':') + 1) + std::to_string(*port));
        }
        // The sign-in page always listens on loopback, whatever o.tcp says.
        auto page = server.ListenTCP(fmt::format("127.0.0.1:{}", o.loginPort),
                                     [&](Request r) { return sim.Page(std::move(r)); });
        if (!page) return fail(page.error());
        sim.SetPageURL(fmt::format("http://127.0.0.1:{}", *page));
        std::string socket = o.paths.socket;
        // Captured by reference, so the Sim may only call this while server is alive, which the
        // inner scope ensures.
        sim.SetCloseListeners([&server] { server.Close(false); });
        sim.SetSocketMode([socket](unsigned m) { return ChmodSocket(socket, m); });
        if (auto err = korvane::store::WriteFile(PidFile(o.paths), fmt::format("{}\n", platform::ProcessID()), 0644)) {
            return fail(err);
        }

        asio::signal_set signals(io, SIGINT, SIGTERM);
#ifdef SIGHUP
        signals.add(SIGHUP);
#endif
        // One wait only: the handler does not re-arm it, so only the first signal is acted on, and
        // any signal other than SIGINT or SIGTERM (here SIGHUP) asks the Sim to restart.
        signals.async_wait([&](const boost::system::error_code& ec, int signal) {
            if (ec) return;
            if (signal == SIGINT || signal == SIGTERM) sim.Shutdown();
            else sim.Restart();
        });
        sim.Start([&] { io.stop(); });
        const char* scheme = paths::NativeRules() == paths::Rules::Windows ? "npipe" : "unix";
        std::fprintf(stderr, "korvaned-sim %s listening on %s:%s%s (admin %s, sign-in page %s)\n",
                     sim.CurrentStatus().Version.c_str(), scheme, o.paths.socket.c_str(),
                     o.tcp.empty() ? "" : (" and tcp:" + o.tcp).c_str(), o.paths.admin.c_str(),
                     fmt::format("http://127.0.0.1:{}/device", *page).c_str());
        io.run();

        exit = sim.ExitMode();
        // _Exit skips every destructor, so the socket files and the pid file are left in place.
        if (exit == Exit::Crash) std::_Exit(70);
        downtime = sim.RestartDowntime();
        // Close(false) removes the socket files, unlike the destructor's Close(true), which is all
        // the early-return paths above get.
        server.Close(false);
    }
    // Called after the scope ends, so the Sim, listeners and io_context are destroyed before the
    // process is replaced.
    if (exit == Exit::Restart) reexec(argv, downtime, LogFile(o.paths));
    std::error_code ignored;
    // A missing pid file is not an error here.
    std::filesystem::remove(platform::FilePath(PidFile(o.paths)), ignored);
    return 0;
}

}  // namespace korvane::sim
