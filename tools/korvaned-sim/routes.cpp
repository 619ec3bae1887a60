// The control-plane routes: access check, injected failures and delays, then one handler per route.
#include "country/country.h"
#include "sim.h"

#include "base/gofmt.h"
#include "ipc/json.h"

#include <fmt/format.h>

#include <cctype>

namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Compares without an early exit, so response times do not reveal how much of a guess was right.
bool sameToken(std::string_view a, std::string_view b) {
    // A length mismatch marks the tokens as different, but the loop still runs over all of `a`,
    // using 0 past the end of `b`, so the time depends only on the length of `a`.
    unsigned char diff = a.size() != b.size();
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

// The routes and the methods each accepts, to tell an unknown path from a wrong method.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& routeTable() {
    // Consulted only after route() finds no handler: a listed path turns the miss into 405, any
    // other path into 404, so a route missing from this list answers 404 for a wrong method.
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> t = {
        {"/v1/status", {"GET"}},
        {"/v1/locations", {"GET"}},
        {"/v1/vpn/connect", {"POST"}},
        {"/v1/vpn/disconnect", {"POST"}},
        {"/v1/config", {"GET", "PATCH"}},
        {"/v1/events", {"GET"}},
        {"/v1/auth/login", {"POST", "GET", "DELETE"}},
        {"/v1/auth/logout", {"POST"}},
        {"/v1/update/check", {"POST"}},
        {"/v1/update/apply", {"POST"}},
        {"/v1/debug/probe", {"POST"}},
    };
    return t;
}

}  // namespace

// With no token loaded, nobody is admitted, so every TCP request is refused.
bool Sim::Admits(std::string_view token) const { return !token_.empty() && sameToken(token, token_); }

// The order is fixed: the access check, then shutdown, then the delays, then an injected failure,
// then the real route, so a delayed route also delays its injected failure, and any exception
// along the way becomes a 500.
awaitable<Reply> Sim::Handle(Request r) {
    try {
        if (r.viaTCP && !Admits(r.token)) {
            co_return Fail(401, ipc::code::Unauthorized, "missing or wrong access token (X-Korvane-Token)");
        }
        if (stopping_) co_return Fail(503, ipc::code::DaemonStopping, "the service is shutting down");
        Duration delay = opt_.replyDelay;
        // The fault delay adds to the configured one: with replyDelay 100ms and a 2s delay on
        // "/v1/status", status replies wait 2.1s and every other route waits 100ms.
        if (faults_.delay.count() > 0 && (faults_.delayPath.empty() || faults_.delayPath == r.path)) {
            delay += faults_.delay;
        }
        if (delay.count() > 0) co_await sleep(delay);
        // Each match uses up one count of the rule, so a rule with count 2 fails exactly the next
        // two matching requests.
        if (auto rule = faults_.Take(r.method, r.path)) {
            Reply rep = rule->body ? Reply{rule->status, "text/html", *rule->body, nullptr}
                                   : Fail(rule->status, rule->code, rule->message);
            // The body is repeated whole until it reaches at least `size`: a 1000-byte body with
            // size 2500 gives 3000 bytes; an empty body is never repeated, since that loop would
            // not end.
            if (rule->body && !rule->body->empty()) {
                while (rep.body.size() < rule->size) rep.body += *rule->body;
            }
            // The listener acts on cut and crash, not this handler.
            rep.cut = rule->cut;
            rep.crash = rule->crash;
            co_return rep;
        }
        co_return co_await route(r);
    } catch (const std::exception& e) {
        co_return Fail(500, ipc::code::InternalError, e.what());
    }
}

awaitable<Reply> Sim::route(const Request& r) {
    const auto& m = r.method;
    const auto& p = r.path;
    if (p == "/v1/status" && m == "GET") co_return OK(ipc::Encode(CurrentStatus()));
    if (p == "/v1/locations" && m == "GET") {
        // Status is answered in any state, but listing locations requires a signed-in account.
        if (!persisted_.account) co_return Fail(401, ipc::code::NotSignedIn, "sign in to list locations");
        std::vector<ipc::Location> list;
        for (const auto& place : Catalogue()) list.push_back({place.code, place.name});
        co_return OK(ipc::Encode(list));
    }
    if (p == "/v1/vpn/connect" && m == "POST") co_return co_await connect(r);
    if (p == "/v1/vpn/disconnect" && m == "POST") co_return co_await disconnect();
    if (p == "/v1/config" && m == "GET") co_return getConfig();
    if (p == "/v1/config" && m == "PATCH") co_return patchConfig(r);
    if (p == "/v1/events" && m == "GET") co_return events();
    if (p == "/v1/auth/login" && m == "POST") co_return co_await login(r);
    if (p == "/v1/auth/login" && m == "GET") co_return loginState();
    if (p == "/v1/auth/login" && m == "DELETE") co_return cancelLogin();
    if (p == "/v1/auth/logout" && m == "POST") co_return co_await logout();
    if (p == "/v1/update/check" && m == "POST") co_return co_await checkRoute();
    if (p == "/v1/update/apply" && m == "POST") co_return co_await apply(r);
    if (p == "/v1/debug/probe" && m == "POST") co_return co_await probe(r);
    // A known path reached here was sent with a method it does not accept.
    for (const auto& [path, methods] : routeTable()) {
        if (path == p) co_return Fail(405, ipc::code::BadRequest, fmt::format("{} does not accept {}", p, m));
    }
    co_return Fail(404, ipc::code::BadRequest, fmt::format("no such route: {} {}", m, base::Quote(p)));
}

Reply Sim::events() {
    // Each stream opens with a hello event carrying the current status, so a new reader starts
    // from a full snapshot before any later events.
    return Reply{200, "text/event-stream", {}, hub_.Subscribe(EventHub::EventLine(ipc::event::Hello, ipc::Encode(CurrentStatus())))};
}

Reply Sim::getConfig() const { return OK(ipc::DumpJSON(config_)); }

namespace {

// The largest configuration document kept, as compact JSON: a few hundred bytes is typical, and the file is
// written indented, which multiplies deeply nested text.
constexpr size_t kMaxConfig = 64 * 1024;

// Checks the keys this service knows inside a section; unknown keys are accepted and kept.
std::optional<std::string> invalidKey(std::string_view section, const std::string& key, const ipc::Json& v) {
    auto want = [&](bool ok, std::string_view type) -> std::optional<std::string> {
        if (ok) return std::nullopt;
        return fmt::format("{}.{} must be a {}", section, key, type);
    };
    // A country is normalised first; an empty code passes without a catalogue lookup, and any
    // other code must name a known place.
    if (section == "vpn" && key == "country") {
        if (!v.is_string()) return want(false, "string");
        const std::string code = country::Normalise(v.get<std::string>());
        if (!code.empty() && !FindPlace(code)) return fmt::format("unknown country {}", base::Quote(code));
        return std::nullopt;
    }
    if (section == "vpn" && (key == "auto_connect" || key == "auto_reconnect")) return want(v.is_boolean(), "boolean");
    if (section == "update" && key == "check") return want(v.is_boolean(), "boolean");
    // Keys not checked above are accepted with any value.
    return std::nullopt;
}

}  // namespace

// Sets exactly the keys of the one section sent; everything else in the document stays as it was.
Reply Sim::patchConfig(const Request& r) {
    auto patch = ipc::ParseJSON(r.body);
    if (!patch) return Fail(400, ipc::code::BadRequest, fmt::format("invalid JSON: {}", patch.error()));
    // The body must be exactly one section, as in {"vpn":{"auto_connect":true}}; two sections, or
    // a section that is not an object, are refused.
    if (!patch->is_object() || patch->size() != 1 || !patch->begin().value().is_object()) {
        return Fail(400, ipc::code::BadRequest, "send one section: an object holding one object of keys to change");
    }
    const std::string section = patch->begin().key();
    const ipc::Json& keys = patch->begin().value();
    // Only sections already present in the document can be patched; a patch never adds a new
    // section.
    if (!ipc::HasSection(config_, section)) {
        return Fail(400, ipc::code::BadRequest, fmt::format("unknown configuration section {}", base::Quote(section)));
    }
    // Every key is checked before anything changes, so one bad key rejects the whole patch.
    for (const auto& [key, value] : keys.items()) {
        if (auto why = invalidKey(section, key, value)) return Fail(400, ipc::code::BadRequest, *why);
    }
    // Worked out before the document changes, because it compares the new value with the old: only
    // a switch from off to on publishes a fresh update check.
    bool checkTurnedOn = section == "update" && keys.contains("check") && keys["check"] == true &&
                         !ipc::ConfigBool(config_, "update", "check");
    // Memory and disk change together or not at all.
    ipc::Config next = config_;
    for (const auto& [key, value] : keys.items()) next[section][key] = value;
    std::string text = ipc::DumpJSON(next);
    // The limit applies to the compact text of the whole document, not to the patch.
    if (text.size() > kMaxConfig) {
        return Fail(400, ipc::code::BadRequest,
                    fmt::format("the configuration would be larger than {} KiB", kMaxConfig / 1024));
    }
    // The copy is saved before it replaces config_, so a failed save leaves the running document
    // unchanged.
    if (auto err = store_.SaveConfig(next)) {
        return Fail(500, ipc::code::InternalError, fmt::format("save configuration: {}", err));
    }
    config_ = std::move(next);
    for (const auto& [key, value] : keys.items()) {
        log("info", fmt::format("configuration: {}.{} = {}", section, key, ipc::DumpJSON(value)));
    }
    if (checkTurnedOn) hub_.Publish(ipc::event::Update, ipc::Encode(check()));
    // The reply is the whole new document.
    return OK(std::move(text));
}

}  // namespace korvane::sim
