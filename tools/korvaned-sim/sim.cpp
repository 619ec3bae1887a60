/*
 * Runs the simulated service's core: construction from stored state, start and shutdown, the
 * status snapshot, logging, persistence, timers and traffic counters. The constructor settles the
 * running version, finishing a pending update, and saves at once. Start then spawns the stats
 * coroutine and, after an update, an auto-connect. CurrentStatus overlays account, version, uptime
 * and update state on the tunnel fields, and every status event is built from it. Shutdown marks
 * the service as stopping and bumps the generation so waiting coroutines give up. It then ends the
 * streams and calls stop after a short delay.
 */
#include "sim.h"

#include "base/time.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <cstdio>

namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;

// Wraps `data` in a success envelope; the encoded body ends with a newline, as Fail's does.
Reply OK(std::string data) {
    ipc::Envelope e;
    e.Success = true;
    e.Data = std::move(data);
    return Reply{200, "application/json", ipc::Encode(e) + "\n", nullptr};
}

// The envelope carries only the error code and message; `status` is the HTTP status the caller
// picks, for example 409 for a conflicting connect.
Reply Fail(int status, std::string_view code, std::string message) {
    ipc::Envelope e;
    e.Error = ipc::Error{std::string(code), std::move(message)};
    return Reply{status, "application/json", ipc::Encode(e) + "\n", nullptr};
}

Sim::Sim(asio::io_context& io, Options options, Store& store, ipc::Config config, Persisted persisted,
         std::string token)
    : io_(io),
      opt_(std::move(options)),
      store_(store),
      config_(std::move(config)),
      persisted_(std::move(persisted)),
      token_(std::move(token)),
      hub_(io.get_executor(), opt_.keepAlive),
      rng_(opt_.seed),
      started_(std::chrono::steady_clock::now()) {
    tunnel_.State = ipc::state::Disconnected;
    login_.Status = ipc::login::None;
    // A start finishes an update installed earlier.
    if (persisted_.version.empty()) persisted_.version = opt_.version;
    // Example: stored version 1.2 with pending 1.3 gives version 1.3, an empty pending version and
    // finishedUpdate_ set, which Start later reads to decide on auto-connecting.
    if (!persisted_.pendingVersion.empty()) {
        finishedUpdate_ = true;
        persisted_.version = persisted_.pendingVersion;
        persisted_.pendingVersion.clear();
    }
    // The signed-in option seeds an account only when none was stored, so a stored account is kept
    // as it is.
    if (opt_.signedIn && !persisted_.account) {
        persisted_.account = ipc::Account{"acc_7f3a21", "alex@example.com", "Alex Doe", false};
    }
    update_.Current = persisted_.version;
    // The check runs after the version is settled, so update_.Current already holds the version
    // this start runs.
    if (ipc::ConfigBool(config_, "update", "check")) check();
    // Saving here writes back the settled version, so the next start does not apply the same
    // pending update again.
    persist();
}

void Sim::Start(std::function<void()> stop) {
    stop_ = std::move(stop);
    log("info", fmt::format("korvaned-sim {} started (engine simulated)", persisted_.version));
    asio::co_spawn(io_, statsLoop(), asio::detached);
    // Back from its own update, the service restores what its configuration asks for, as at start-up.
    if (finishedUpdate_ && persisted_.account && ipc::ConfigBool(config_, "vpn", "auto_connect")) {
        asio::co_spawn(io_, autoConnect(), asio::detached);
    }
}

// From here on the process is leaving: no new connections, and requests on kept-alive ones are refused.
void Sim::goAway() {
    stopping_ = true;
    if (closeListeners_) closeListeners_();
}

void Sim::Shutdown() {
    // A second call returns at once, because goAway has already set stopping_.
    if (stopping_) return;
    log("info", "shutting down");
    goAway();
    // Bumping gen_ makes a bringUp or reconnectLoop waiting on a timer see a stale generation;
    // cancelling attempt_ wakes it now instead of after its delay.
    ++gen_;
    if (attempt_) attempt_->cancel();
    hub_.EndAll(false);
    // Let the streams and the failed requests flush before the loop stops.
    auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
    // The handler captures the timer so it lives until it fires; stop_ is empty if Start was never
    // called, hence the check.
    t->async_wait([this, t](auto) {
        if (stop_) stop_();
    });
}

ipc::Status Sim::CurrentStatus() const {
    ipc::Status s = tunnel_;
    s.Authenticated = persisted_.account.has_value();
    s.Account = persisted_.account;
    s.Engine = "simulated";
    s.Version = persisted_.version;
    // This is the process uptime since construction, not the tunnel's.
    s.Uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_).count();
    if (hasUpdateState_) s.Update = update_;
    // Connection uptime comes from wall-clock seconds: connected at Unix 1000 and now 1060 gives
    // 60.
    if (s.State == ipc::state::Connected && !s.ConnectedAt.IsZero()) {
        s.Stats.Uptime = base::Time::Now().Unix() - s.ConnectedAt.Unix();
    }
    return s;
}

void Sim::publishStatus(std::string_view type) { hub_.Publish(type, ipc::Encode(CurrentStatus())); }

void Sim::log(std::string_view level, std::string message) {
    std::string line = fmt::format("{} {} {}", base::FormatRFC3339Nano(base::Time::Now()), level, message);
    store_.AppendLog(line);
    if (opt_.verbose) std::fprintf(stderr, "%s\n", line.c_str());
    // Subscribers get the level and message as a record, without the timestamp the stored line
    // has.
    hub_.Publish(ipc::event::Log, ipc::Encode(ipc::LogLine{std::string(level), std::move(message)}));
}

void Sim::persist() {
    // A failed save is only logged; callers never see it.
    if (auto err = store_.SaveState(persisted_)) log("warn", fmt::format("save state: {}", err));
}

awaitable<bool> Sim::sleep(Duration d, std::shared_ptr<asio::steady_timer>* handle) {
    auto t = std::make_shared<asio::steady_timer>(io_, d);
    // The caller receives the timer before the wait starts, so other code can cancel it, as
    // takeDown and Shutdown do through attempt_.
    if (handle) *handle = t;
    // as_tuple turns a cancel into an error code instead of an exception: the result is false when
    // cancelled, true when the delay ran out.
    auto [ec] = co_await t->async_wait(asio::as_tuple(asio::use_awaitable));
    co_return !ec;
}

std::string Sim::randomHex(int n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    // Each character is an independent draw of 0 to 15, so n = 16 gives 16 hex digits.
    for (int i = 0; i < n; ++i) s += digits[uniform(0, 15)];
    return s;
}

void Sim::clearTunnel() {
    // A fresh Status drops stats, session, address and last error; only the state is set back.
    tunnel_ = ipc::Status{};
    tunnel_.State = ipc::state::Disconnected;
}

// Traffic while connected: rates wander around a browsing-like level with an occasional burst, and the
// counters grow by what the rates carried over the interval.
awaitable<void> Sim::statsLoop() {
    while (!stopping_) {
        // A cancelled wait skips the round, and the loop condition then ends it once stopping_ is
        // set.
        if (!co_await sleep(opt_.statsInterval)) continue;
        if (tunnel_.State != ipc::state::Connected) continue;
        // About one round in ten (a draw of 0 out of 0 to 9) takes a burst between 2,000,000 and
        // 9,000,000; otherwise 40,000 to 900,000.
        double base = uniform(0, 9) == 0 ? uniform(2'000'000, 9'000'000) : uniform(40'000, 900'000);
        // The first round after a connect (bringUp resets rxRate_ to 0) takes the draw as is;
        // later rounds move 40% toward it: 100,000 then 600,000 gives 300,000.
        rxRate_ = rxRate_ == 0 ? base : 0.6 * rxRate_ + 0.4 * base;
        // Upload is 8% to 30% of download: 300,000 with a draw of 20 gives 60,000.
        txRate_ = rxRate_ * uniform(8, 30) / 100.0;
        double secs = std::chrono::duration<double>(opt_.statsInterval).count();
        auto& st = tunnel_.Stats;
        st.RxPerSec = static_cast<int64_t>(rxRate_);
        st.TxPerSec = static_cast<int64_t>(txRate_);
        // Counters grow by rate times the interval: 300,000 over a two-second interval adds
        // 600,000.
        st.RxBytes += static_cast<int64_t>(rxRate_ * secs);
        st.TxBytes += static_cast<int64_t>(txRate_ * secs);
        hub_.Publish(ipc::event::Stats, ipc::Encode(CurrentStatus().Stats));
    }
}

}  // namespace korvane::sim
