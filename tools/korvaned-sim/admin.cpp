// The admin socket: tests and developers switch faults on and off and drive the simulated world.
// Every route is POST with an optional JSON object body and answers {"ok":true,...} or {"ok":false,"error":…};
// GET /state describes the simulator.
#include "sim.h"

#include "base/gofmt.h"
#include "base/time.h"
#include "ipc/json.h"
#include "platform/process.h"

#include <fmt/format.h>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>


namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;
using ipc::Json;

namespace {

// Every admin answer is a JSON object on one line, ended by a newline.
Reply adminReply(Json j, int status = 200) { return Reply{status, "application/json", ipc::DumpJSON(j) + "\n", nullptr}; }
// Merges extra's keys into {"ok":true}: {"note":…} gives {"ok":true,"note":…}, and a key named
// "ok" in extra would replace the flag.
Reply adminOK(Json extra = Json::object()) {
    Json j = {{"ok", true}};
    for (auto& [k, v] : extra.items()) j[k] = v;
    return adminReply(j);
}
Reply adminFail(std::string why, int status = 400) { return adminReply({{"ok", false}, {"error", why}}, status); }

// Reads body[key] as T, or returns fallback when the key is absent or JSON null. A value of the
// wrong JSON type makes nlohmann throw, and Admin turns that into a 400.
template <class T>
T get(const Json& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    // Booleans are left to nlohmann's own type check, since bool is integral but has no range to
    // test.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Whole numbers in T's range only: nlohmann's own conversion of a float or of a number beyond the
        // range is undefined or wraps.
        const bool fits = it->is_number_unsigned()
                              ? it->template get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                              : it->is_number_integer() && std::in_range<T>(it->template get<int64_t>());
        // For int, 2.5 is neither integer kind and fails here. 5000000000 parses as unsigned and
        // is above INT_MAX, so it fails too. For size_t, -1 is a signed integer outside the range
        // and fails as well.
        if (!fits) throw std::invalid_argument(fmt::format("\"{}\" must be a whole number in range", key));
    }
    return it->get<T>();
}

// "POST /v1/vpn/connect" or "/v1/vpn/connect".
std::pair<std::string, std::string> splitRoute(std::string_view route) {
    // A route without a space is a path alone with an empty method: "/v1/status" gives {"",
    // "/v1/status"}.
    auto sp = route.find(' ');
    if (sp == std::string_view::npos) return {"", std::string(route)};
    return {std::string(route.substr(0, sp)), std::string(route.substr(sp + 1))};
}

}  // namespace

void Sim::releaseDelayed() {
    // Swaps the list out first, so it is already empty when any timer is cancelled. Timers that no
    // longer exist fail the lock and are skipped.
    for (auto& weak : std::exchange(delayed_, {})) {
        if (auto t = weak.lock()) t->cancel();
    }
}

awaitable<Reply> Sim::Admin(Request r) {
    // An absent or whitespace-only body counts as an empty object, so every get falls back to its
    // default.
    Json body = Json::object();
    if (!base::TrimSpace(r.body).empty()) {
        auto parsed = ipc::ParseJSON(r.body);
        // Arrays, strings and unparsable text are refused before any route runs.
        if (!parsed || !parsed->is_object()) co_return adminFail("the body must be a JSON object");
        body = *parsed;
    }
    try {
        const std::string& p = r.path;
        // The one GET route is matched before the POST-only check below.
        if (r.method == "GET" && p == "/state") {
            ipc::Status st = CurrentStatus();
            co_return adminOK({{"pid", platform::ProcessID()},
                               {"version", st.Version},
                               {"state", st.State},
                               {"authenticated", st.Authenticated},
                               {"login", Json::parse(ipc::Encode(login_))},
                               {"streams", hub_.Open()},
                               {"stalled", hub_.Stalled()},
                               {"tcp", tcpAddr_},
                               {"page", pageURL_}});
        }
        // Every route below needs POST; any other method gets 405 whatever the path.
        if (r.method != "POST") co_return adminFail("use POST", 405);

        if (p == "/fault/fail") {
            FailRule rule;
            std::tie(rule.method, rule.path) = splitRoute(get<std::string>(body, "route", ""));
            // Fails when "route" is missing or its path part is empty, as in "POST" with no path.
            if (rule.path.empty()) co_return adminFail("\"route\" names the route, e.g. \"POST /v1/vpn/connect\"");
            rule.code = get<std::string>(body, "code", rule.code);
            rule.message = get<std::string>(body, "message", rule.message);
            rule.status = get<int>(body, "status", rule.status);
            // count defaults to 1, not to the rule's own initial value.
            rule.count = get<int>(body, "count", 1);
            // The body is replaced only when the key is given; otherwise the rule's default body
            // stays.
            if (body.contains("body")) rule.body = get<std::string>(body, "body", "");
            rule.size = get<size_t>(body, "size", 0);
            // 64u << 20 is 67108864 bytes, that is 64 MiB.
            if (rule.size > (64u << 20)) co_return adminFail("at most 64 MiB");
            // cut is set only when present, so leaving it out keeps the rule's default rather than
            // 0.
            if (body.contains("cut")) rule.cut = get<size_t>(body, "cut", 0);
            rule.crash = get<bool>(body, "crash", false);
            faults_.fails.push_back(rule);
            co_return adminOK();
        }
        if (p == "/fault/delay") {
            // ms=0 gives a zero delay, which the help text names as clearing it.
            faults_.delay = Duration(get<int64_t>(body, "ms", 0));
            faults_.delayPath = get<std::string>(body, "route", "");
            // Cancels the timers of requests held under the previous delay, so a new setting does
            // not leave them waiting on the old one.
            releaseDelayed();
            co_return adminOK();
        }
        if (p == "/fault/stall") {
            hub_.SetStalled(get<bool>(body, "on", true));
            co_return adminOK();
        }
        if (p == "/fault/end") {
            hub_.EndAll(get<bool>(body, "reset", false));
            co_return adminOK();
        }
        if (p == "/fault/malformed") {
            // Lines a reader must skip, followed by a valid log event that proves the stream still works.
            std::string status = ipc::Encode(CurrentStatus());
            const std::string at = "\"at\":\"2026-01-01T00:00:00Z\"";
            const std::vector<std::string> lines = {
                "data:{\"type\":\"status\"," + at + "}",                       // no space after the colon
                "data: {not json",                                            // not JSON
                "event: status", "id: 7", "", ": a comment",                 // not data lines
                "data: {\"type\":\"status\"," + at + ",\"data\":\"nope\"}",      // data of the wrong kind
                "data: {\"type\":\"mystery\"," + at + ",\"data\":" + status + "}",  // unknown type
                "data: {\"type\":\"stats\"," + at + "}",                        // no data at all
            };
            // Raw lines go out exactly as written, in the listed order, bypassing event encoding.
            for (const auto& line : lines) hub_.PublishLine(line);
            // Published only after every malformed line.
            hub_.Publish(ipc::event::Log, ipc::Encode(ipc::LogLine{"info", "after malformed lines"}));
            co_return adminOK();
        }
        if (p == "/fault/long-line") {
            // The default of 1048577 is one byte past 1 MiB.
            size_t n = get<size_t>(body, "bytes", 1048577);
            if (n > (64u << 20)) co_return adminFail("at most 64 MiB");
            // "data: " takes 6 of the n bytes, so the line is n bytes long: bytes=10 gives "data:
            // xxxx". An n of 6 or less sends just the prefix.
            hub_.PublishLine("data: " + std::string(n > 6 ? n - 6 : 0, 'x'));
            co_return adminOK();
        }
        if (p == "/fault/event") {
            // Any event, for clients' handling of every type: {"type":"error","data":{"code":…}}.
            std::string type = get<std::string>(body, "type", "");
            if (type.empty()) co_return adminFail("\"type\" is required");
            // Without "data" the event goes out with an empty payload. With it, the value is
            // re-serialized whatever its JSON type.
            hub_.Publish(type, body.contains("data") ? ipc::DumpJSON(body["data"]) : std::string());
            co_return adminOK();
        }
        if (p == "/fault/drop") {
            // drop answers with a reason when the tunnel cannot be broken, and that reason becomes
            // a 409.
            auto why = drop(get<std::string>(body, "message", "read from node: connection reset by peer"),
                            get<int>(body, "reconnect_failures", 0));
            if (why) co_return adminFail(*why, 409);
            co_return adminOK();
        }
        if (p == "/fault/tunnel-fail") {
            // The count, code and message set here describe the next failing attempts; absent keys
            // take these defaults rather than the previous values.
            faults_.tunnelFailCount = get<int>(body, "count", 1);
            faults_.tunnelFailCode = get<std::string>(body, "code", std::string(ipc::code::EngineError));
            faults_.tunnelFailMessage = get<std::string>(body, "message", "tls handshake with the node timed out");
            co_return adminOK();
        }
        if (p == "/fault/probe") {
            std::string result = get<std::string>(body, "result", "");
            // An empty result or "default" removes the override, so each place's own probe outcome
            // applies again; any other word is refused.
            if (result == "ok") faults_.probe = ProbeOutcome::OK;
            else if (result == "dns") faults_.probe = ProbeOutcome::DNSFails;
            else if (result == "handshake") faults_.probe = ProbeOutcome::HandshakeFails;
            else if (result.empty() || result == "default") faults_.probe.reset();
            else co_return adminFail("\"result\" is ok, dns, handshake or default");
            co_return adminOK();
        }
        if (p == "/fault/refuse" || p == "/fault/allow") {
            // refuse always sets mode 0. allow takes "mode", which defaults to 0660 with --group
            // and to 0600 without; both literals are octal.
            unsigned mode = p == "/fault/refuse" ? 0 : static_cast<unsigned>(get<int>(body, "mode", opt_.group.empty() ? 0600 : 0660));
            // Fails with 500 when no permission setter is installed or when the setter reports
            // failure.
            if (!socketMode_ || !socketMode_(mode)) co_return adminFail("could not change the socket's permissions", 500);
            co_return adminOK({{"note", "a root client is never refused: root bypasses file permissions"}});
        }
        if (p == "/fault/update") {
            // latest changes only when the key is present, and stays for the update checks that
            // follow.
            if (body.contains("latest")) opt_.latest = get<std::string>(body, "latest", opt_.latest);
            if (body.contains("mode")) {
                auto m = ParseUpdateMode(get<std::string>(body, "mode", ""));
                // An unknown mode keeps the current one and reports the parser's message.
                if (!m) co_return adminFail(m.error().Text());
                opt_.updateMode = *m;
            }
            co_return adminOK();
        }
        if (p == "/fault/crash") {
            // Gone at once: no reply flushed beyond this one, the socket file left behind, state as it was.
            exit_ = Exit::Crash;
            // The 50 ms timer lets this reply be written before stop_ runs. The handler captures
            // its own shared_ptr, which keeps the timer alive until it fires.
            auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(50));
            t->async_wait([this, t](auto) { stop_(); });
            co_return adminOK();
        }
        if (p == "/fault/restart") {
            // Without downtime_ms, the --restart-downtime value is used.
            restart(Duration(get<int64_t>(body, "downtime_ms", opt_.restartDowntime.count())));
            co_return adminOK();
        }
        if (p == "/fault/clear") {
            // Resets every rule in faults_. The stream stall and the socket mode are held
            // elsewhere and are restored on the next lines.
            faults_ = Faults{};
            releaseDelayed();
            hub_.SetStalled(false);
            // The setter's result is ignored here, unlike in /fault/allow.
            if (socketMode_) socketMode_(opt_.group.empty() ? 0600 : 0660);
            co_return adminOK();
        }
        if (p == "/login/approve" || p == "/login/deny" || p == "/login/fail") {
            // An empty code decides whichever request is pending.
            std::string code = get<std::string>(body, "code", "");
            // guest defaults to --guest. For /login/fail, the message becomes the sign-in state's
            // error.
            bool ok = p == "/login/approve"
                          ? finishLogin(ipc::login::Approved, code, {}, get<bool>(body, "guest", opt_.guest))
                      : p == "/login/deny" ? finishLogin(ipc::login::Denied, code, "the sign-in was declined in the browser")
                                           : finishLogin(ipc::login::Failed, code,
                                                         get<std::string>(body, "message", "the account is suspended"));
            // Also returned when nothing is pending, not only on a code mismatch.
            if (!ok) co_return adminFail("no pending sign-in with that code", 409);
            co_return adminOK();
        }
        // Any other POST path ends here.
        co_return adminFail(fmt::format("no such admin route: {}", p), 404);
    } catch (const std::exception& e) {
        co_return adminFail(fmt::format("bad argument: {}", e.what()));
    }
}

}  // namespace korvane::sim
