// The simulated tunnel: attempts that take a moment and report progress, drops and automatic reconnects,
// and probes of a location without connecting.
#include "base/ascii.h"
#include "country/country.h"
#include "sim.h"

#include "base/gofmt.h"
#include "base/time.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <fmt/format.h>

#include <cctype>

namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

std::string nameOf(const Place& p) { return p.name; }

}  // namespace

// Node addresses come from the documentation ranges: they look real and route nowhere.
std::string Sim::nodeFor(const Place&) { return fmt::format("203.0.113.{}:443", uniform(2, 250)); }

awaitable<Reply> Sim::connect(const Request& r) {
    ipc::ConnectRequest req;
    if (auto bad = DecodeBody(r, "connect", req)) co_return *bad;
    if (!persisted_.account) co_return Fail(401, ipc::code::NotSignedIn, "sign in to connect");
    // The request's country wins; without one the configured country is used unless the fastest
    // place was asked for, and an empty result picks the fastest place.
    std::string code = country::Normalise(req.Country);
    if (code.empty() && !req.Fastest) code = country::Normalise(ipc::ConfigString(config_, "vpn", "country"));
    const Place* place = code.empty() ? &Fastest() : FindPlace(code);
    if (!place) co_return Fail(400, ipc::code::BadRequest, fmt::format("unknown country {}", base::Quote(code)));
    // While another connect or disconnect runs, or a reconnect loop owns the tunnel, a new connect
    // is refused, not queued.
    if (busy_ > 0 || tunnel_.State == ipc::state::Reconnecting) {
        co_return Fail(409, ipc::code::Conflict, "another connection change is in progress");
    }
    // Already connected to the same place: the current status is answered without a new attempt.
    if (tunnel_.State == ipc::state::Connected && tunnel_.Country == place->code) co_return OK(ipc::Encode(CurrentStatus()));

    // busy_ is held across the await, so connects arriving meanwhile see it and get the conflict
    // reply.
    ++busy_;
    auto err = co_await bringUp(*place);
    --busy_;
    // A shutdown during the attempt answers 503; every other failure answers 502.
    if (err) co_return Fail(err->Code == ipc::code::DaemonStopping ? 503 : 502, err->Code, err->Message);
    co_return OK(ipc::Encode(CurrentStatus()));
}

awaitable<std::optional<ipc::Error>> Sim::bringUp(const Place& place) {
    // Taking a new generation makes any older attempt or reconnect loop give up when its timer
    // wakes.
    uint64_t gen = ++gen_;
    clearTunnel();
    tunnel_.State = ipc::state::Connecting;
    tunnel_.Country = place.code;
    tunnel_.CountryName = nameOf(place);
    tunnel_.ServerAddress = nodeFor(place);
    log("info", fmt::format("connecting to {} through {}", place.code, tunnel_.ServerAddress));
    publishStatus();

    // The wait is stored in attempt_ so takeDown and Shutdown can cancel it.
    bool waited = co_await sleep(opt_.connectDelay, &attempt_);
    // A cancel or a newer generation ends the attempt; the reply speaks of shutting down only
    // while stopping_ is set.
    if (!waited || gen != gen_) {
        if (stopping_) co_return ipc::Error{std::string(ipc::code::DaemonStopping), "the service is shutting down"};
        co_return ipc::Error{std::string(ipc::code::EngineError), "the connection attempt was cancelled"};
    }
    // Each attempt consumes one count of the fail fault: with 2, the next two attempts fail with
    // the set code and message, and the third connects.
    if (faults_.tunnelFailCount > 0) {
        --faults_.tunnelFailCount;
        ipc::Error e{faults_.tunnelFailCode, faults_.tunnelFailMessage};
        clearTunnel();
        tunnel_.State = ipc::state::Error;
        tunnel_.Country = place.code;
        tunnel_.CountryName = nameOf(place);
        tunnel_.LastError = e.Message;
        log("error", fmt::format("connection to {} failed: {}", place.code, e.Message));
        publishStatus();
        hub_.Publish(ipc::event::Error, ipc::Encode(e));
        co_return e;
    }
    tunnel_.State = ipc::state::Connected;
    tunnel_.ConnectedAt = base::Time::Now();
    tunnel_.SessionID = "sess_" + randomHex(16);
    // Rates start from zero so statsLoop's first sample on this tunnel is taken as is.
    rxRate_ = txRate_ = 0;
    log("info", fmt::format("connected to {} ({})", place.code, tunnel_.ServerAddress));
    publishStatus();
    co_return std::nullopt;
}

awaitable<Reply> Sim::disconnect() {
    // Only a disconnect already under way conflicts; a disconnect during a connect goes ahead and
    // cancels the attempt.
    if (busy_ > 0 && tunnel_.State == ipc::state::Disconnecting) {
        co_return Fail(409, ipc::code::Conflict, "the tunnel is already being taken down");
    }
    co_await takeDown();
    co_return OK(ipc::Encode(CurrentStatus()));
}

awaitable<void> Sim::takeDown() {
    // Already down: no event is published and there is no delay.
    if (tunnel_.State == ipc::state::Disconnected) co_return;
    // A failed tunnel has nothing to take down, so it is cleared at once without the disconnect
    // delay.
    if (tunnel_.State == ipc::state::Error) {
        clearTunnel();
        publishStatus();
        co_return;
    }
    ++gen_;  // abandons a running attempt or reconnect
    if (attempt_) attempt_->cancel();
    // The country is kept so the disconnecting status still says where the tunnel led.
    std::string country = tunnel_.Country, name = tunnel_.CountryName;
    tunnel_ = ipc::Status{};
    tunnel_.State = ipc::state::Disconnecting;
    tunnel_.Country = country;
    tunnel_.CountryName = name;
    publishStatus();
    // Counted, not set: the attempt abandoned above ends while this waits, and must not leave the count up.
    ++busy_;
    co_await sleep(opt_.disconnectDelay);
    --busy_;
    clearTunnel();
    log("info", "disconnected");
    publishStatus();
}

std::optional<std::string> Sim::drop(std::string message, int reconnectFailures) {
    // The returned text is the fault's refusal; nullopt means the drop happened.
    if (tunnel_.State != ipc::state::Connected) return "the tunnel is not up";
    // The new generation abandons any waiting attempt; the reconnect loop gets this value and
    // stops once a later change bumps it.
    uint64_t gen = ++gen_;
    std::string code = tunnel_.Country;
    log("warn", fmt::format("tunnel to {} dropped: {}", code, message));
    // With auto_reconnect, the state is left for the loop, which sets "reconnecting" on its first
    // pass.
    if (ipc::ConfigBool(config_, "vpn", "auto_reconnect")) {
        asio::co_spawn(io_, reconnectLoop(gen, code, reconnectFailures), asio::detached);
        return std::nullopt;
    }
    std::string name = tunnel_.CountryName;
    clearTunnel();
    tunnel_.State = ipc::state::Error;
    tunnel_.Country = code;
    tunnel_.CountryName = name;
    tunnel_.LastError = message;
    publishStatus();
    hub_.Publish(ipc::event::Error, ipc::Encode(ipc::Error{std::string(ipc::code::EngineError), message}));
    return std::nullopt;
}

// Rebuilds a dropped tunnel: "reconnecting" with the attempt and the time of the next try, a wait, then an
// attempt; the first `failures` attempts fail.
awaitable<void> Sim::reconnectLoop(uint64_t gen, std::string code, int failures) {
    // A stored country that is no longer known falls back to the fastest place.
    const Place* place = FindPlace(code);
    if (!place) place = &Fastest();
    for (int64_t attempt = 1;; ++attempt) {
        std::string name = tunnel_.CountryName;
        clearTunnel();
        tunnel_.State = ipc::state::Reconnecting;
        tunnel_.Country = place->code;
        tunnel_.CountryName = nameOf(*place);
        // Reconnect carries the attempt number and the time of the next try: with a three-second
        // delay, now plus three seconds.
        tunnel_.Reconnect = ipc::Reconnect{attempt, base::Time::Now().Add(opt_.reconnectDelay)};
        publishStatus();
        // A cancelled wait or a moved generation (a user connect, disconnect or shutdown) ends the
        // loop without any further event.
        if (!co_await sleep(opt_.reconnectDelay, &attempt_) || gen != gen_) co_return;
        // With failures = 2, attempts 1 and 2 log a failure and loop, and attempt 3 calls bringUp.
        if (failures-- > 0) {
            log("warn", fmt::format("reconnect attempt {} to {} failed: handshake timeout", attempt, place->code));
            continue;
        }
        // bringUp takes its own generation, and busy_ refuses user connects while it runs.
        ++busy_;
        auto err = co_await bringUp(*place);
        --busy_;
        (void)err;  // a failed attempt stays in "error"; a cancelled one was superseded
        co_return;
    }
}

awaitable<void> Sim::autoConnect() {
    // The configured country is used when it names a known place, otherwise the fastest one.
    const Place* place = FindPlace(country::Normalise(ipc::ConfigString(config_, "vpn", "country")));
    if (!place) place = &Fastest();
    log("info", fmt::format("auto-connect to {}", place->code));
    ++busy_;
    (void)co_await bringUp(*place);  // a failed attempt stays in "error", as one the user asked for
    --busy_;
}

awaitable<Reply> Sim::probe(const Request& r) {
    ipc::ProbeRequest req;
    if (auto bad = DecodeBody(r, "probe", req)) co_return *bad;
    if (!persisted_.account) co_return Fail(401, ipc::code::NotSignedIn, "sign in to test locations");
    std::string code = country::Normalise(req.Country);
    // An empty country probes the fastest place.
    const Place* place = code.empty() ? &Fastest() : FindPlace(code);
    // The error quotes the country as sent, not its normalised code.
    if (!place) co_return Fail(400, ipc::code::BadRequest, fmt::format("unknown country {}", base::Quote(req.Country)));

    // A probe takes no busy_ count and leaves the tunnel alone, so it can run alongside a connect.
    co_await sleep(opt_.probeDelay);
    ipc::ProbeResult res;
    res.Country = place->code;
    res.Node = fmt::format("{}-{:03}.nodes.korvane.invalid", base::AsciiLower(place->code), uniform(1, 40));
    // While the probe fault is set, it overrides every place's own outcome.
    ProbeOutcome outcome = faults_.probe.value_or(place->probe);
    switch (outcome) {
    case ProbeOutcome::OK:
        res.OK = true;
        res.EgressIP = fmt::format("198.51.100.{}", uniform(2, 250));
        res.EgressLocation = place->city + ", " + (place->name.empty() ? place->code : place->name);
        // Latency adds jitter of up to a quarter plus 2: a base of 40 gives 40 to 52.
        res.LatencyMs = place->latencyMs + uniform(0, place->latencyMs / 4 + 2);
        res.DNSOK = true;
        break;
    case ProbeOutcome::DNSFails:
        res.EgressIP = fmt::format("198.51.100.{}", uniform(2, 250));
        res.EgressLocation = place->city;
        res.LatencyMs = place->latencyMs + uniform(0, 20);
        res.DNSError = "lookup example.com: i/o timeout";
        res.Stage = "dns";
        res.Error = "name resolution through the node failed";
        break;
    // A handshake failure reports no egress address, location or latency, only the stage and
    // error.
    case ProbeOutcome::HandshakeFails:
        res.Stage = "handshake";
        res.Error = "tls handshake with the node timed out";
        res.DNSError = "not tested: no tunnel";
        break;
    }
    // Successes log at info and failures at warn with the error text.
    log(res.OK ? "info" : "warn", fmt::format("probe of {}: {}", place->code, res.OK ? "ok" : res.Error));
    co_return OK(ipc::Encode(res));
}

}  // namespace korvane::sim
