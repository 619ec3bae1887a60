// The simulated service: tunnel, account and sign-in, locations, configuration, updates and probes, with
// the faults tests ask for. One Sim lives on one io_context thread; every route is a coroutine on it, so the
// state needs no lock and an attempt that "takes a moment" is simply a timer the route waits on.
//
// Files: sim.cpp (state, status, events, stats, lifecycle), tunnel.cpp (connect, disconnect, drops,
// reconnects, probes), account.cpp (sign-in, sign-out, the approval page), update.cpp (checks, installs,
// restarts), routes.cpp (the control-plane routes and configuration), admin.cpp (the fault interface).
#pragma once

#include "catalogue.h"
#include "events.h"
#include "faults.h"
#include "http.h"
#include "ipc/config.h"
#include "ipc/records.h"
#include "options.h"
#include "store.h"
#include "base/gofmt.h"

#include <fmt/format.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace korvane::sim {

// How the process should end once its io_context stops.
enum class Exit { Normal, Restart, Crash };

class Sim {
public:
    // `config` and `persisted` are what the store held at start; `token` is required on the TCP listener.
    Sim(boost::asio::io_context& io, Options options, Store& store, ipc::Config config, Persisted persisted,
        std::string token);

    // Starts the periodic tasks (traffic counters). `stop` is called to end the process's event loop.
    void Start(std::function<void()> stop);
    // Ends gracefully: open streams end, waiting requests fail with "daemon_stopping", then `stop`.
    void Shutdown();
    // Goes away and comes back as a restart does (SIGHUP).
    void Restart() { restart(opt_.restartDowntime); }
    Exit ExitMode() const { return exit_; }
    Duration RestartDowntime() const { return restartDowntime_; }

    // Whether `token` is the access token the TCP listener requires (compared in constant time).
    bool Admits(std::string_view token) const;

    // The three request handlers: the control plane, the admin (fault) socket and the sign-in page.
    boost::asio::awaitable<Reply> Handle(Request r);
    boost::asio::awaitable<Reply> Admin(Request r);
    boost::asio::awaitable<Reply> Page(Request r);

    // Set once the sign-in page listens: the page's base URL ("http://127.0.0.1:PORT").
    void SetPageURL(std::string url) { pageURL_ = std::move(url); }
    // Set once the TCP listener listens: its "HOST:PORT" with the port actually bound.
    void SetTCPAddress(std::string addr) { tcpAddr_ = std::move(addr); }
    // Called when the process is about to go away: stops accepting connections (and removes the socket
    // files), so clients see the service gone from the moment it decides to leave.
    void SetCloseListeners(std::function<void()> f) { closeListeners_ = std::move(f); }
    // Called with a mode to change the control socket's permission bits (the "refuse" fault).
    void SetSocketMode(std::function<bool(unsigned mode)> f) { socketMode_ = std::move(f); }

    ipc::Status CurrentStatus() const;

private:
    // --- sim.cpp
    void publishStatus(std::string_view type = ipc::event::Status);
    void log(std::string_view level, std::string message);
    void persist();
    boost::asio::awaitable<bool> sleep(Duration d, std::shared_ptr<boost::asio::steady_timer>* handle = nullptr);
    boost::asio::awaitable<void> statsLoop();
    void clearTunnel();
    std::string randomHex(int n);
    template <class T>
    int64_t uniform(T lo, T hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }

    // --- tunnel.cpp
    boost::asio::awaitable<Reply> connect(const Request& r);
    boost::asio::awaitable<Reply> disconnect();
    boost::asio::awaitable<Reply> probe(const Request& r);
    // Brings the tunnel up to `place`; the error is what the connect request answers.
    boost::asio::awaitable<std::optional<ipc::Error>> bringUp(const Place& place);
    boost::asio::awaitable<void> takeDown();
    boost::asio::awaitable<void> reconnectLoop(uint64_t gen, std::string code, int failures);
    // Brings the tunnel up to the configured country (or the fastest place) without a request.
    boost::asio::awaitable<void> autoConnect();
    // The "drop" fault: the tunnel breaks; with auto_reconnect on the service rebuilds it.
    std::optional<std::string> drop(std::string message, int reconnectFailures);
    std::string nodeFor(const Place& p);

    // --- account.cpp
    boost::asio::awaitable<Reply> login(const Request& r);
    Reply loginState() const;
    Reply cancelLogin();
    boost::asio::awaitable<Reply> logout();
    boost::asio::awaitable<void> loginTimer(uint64_t gen);
    // Ends the pending sign-in: approved, denied, failed or expired. False when none is pending or the code
    // does not match (an empty code matches any).
    bool finishLogin(std::string_view status, std::string_view code, std::string error = {}, bool guest = false);

    // --- update.cpp
    ipc::UpdateState check();
    boost::asio::awaitable<Reply> checkRoute();
    boost::asio::awaitable<Reply> apply(const Request& r);
    void restart(Duration downtime);

    // --- routes.cpp
    boost::asio::awaitable<Reply> route(const Request& r);
    Reply getConfig() const;
    Reply patchConfig(const Request& r);
    Reply events();

    boost::asio::io_context& io_;
    Options opt_;
    Store& store_;
    ipc::Config config_;
    Persisted persisted_;
    std::string token_;
    EventHub hub_;
    Faults faults_;
    std::mt19937_64 rng_;
    std::function<void()> stop_;
    std::function<bool(unsigned)> socketMode_;
    std::function<void()> closeListeners_;
    void goAway();
    std::string pageURL_;
    std::string tcpAddr_;
    std::chrono::steady_clock::time_point started_;
    Exit exit_ = Exit::Normal;
    Duration restartDowntime_{0};
    bool stopping_ = false;
    bool finishedUpdate_ = false;  // this start runs an update installed before it

    // Tunnel. `gen_` changes whenever an attempt or a tunnel is abandoned, so waiting coroutines notice.
    ipc::Status tunnel_;  // only the tunnel's fields are used
    uint64_t gen_ = 0;
    std::shared_ptr<boost::asio::steady_timer> attempt_;
    int busy_ = 0;  // connects and disconnects in progress
    double rxRate_ = 0, txRate_ = 0;

    // Sign-in.
    ipc::LoginState login_;
    uint64_t loginGen_ = 0;

    // Updates.
    ipc::UpdateState update_;
    bool hasUpdateState_ = false;
    bool installing_ = false;
};

// Envelope replies.
Reply OK(std::string data = {});
Reply Fail(int status, std::string_view code, std::string message);

// The request's body as a T (an empty body gives the empty record), or the "bad_request" reply that says
// why it is not one; `what` names the request in that reply.
template <class T>
std::optional<Reply> DecodeBody(const Request& r, std::string_view what, T& out) {
    if (base::TrimSpace(r.body).empty()) return std::nullopt;
    auto d = ipc::Decode<T>(r.body);
    if (!d) return Fail(400, ipc::code::BadRequest, fmt::format("invalid {} request: {}", what, d.error()));
    out = *d;
    return std::nullopt;
}

}  // namespace korvane::sim
