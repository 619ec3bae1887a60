// The control-plane client: one typed call per route, over a kept-alive connection pool.
//
// A Client is built once by NewClient and never changes, so one Client may serve any number of threads at
// once; copies share the same connection pool. Every call takes a cancellation context and ends at
// whichever comes first: the context's deadline or cancel, or the client's overall time-out.
//
// Errors of every call:
// - nothing listens at the endpoint: an error wrapping ErrUnreachable, "korvaned is not reachable at <endpoint>";
// - the service reported a failure: the service's ipc::Error itself (find it with base::As<ipc::Error>);
// - the reply body is over kMaxReplyBody: "reply too large (over 4 MiB)", wrapping ErrReplyTooLarge, without
//   reading the rest of it;
// - the reply is not a JSON envelope: "decode response (HTTP <status>): <decoder's text>";
// - the envelope says failure without an error: "request failed with HTTP <status>";
// - anything else (time-out, refused access, broken connection): the transport's own error.
// The HTTP status never decides success: the envelope does.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "ipc/config.h"
#include "ipc/dial.h"
#include "ipc/endpoint.h"
#include "ipc/records.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::ipc {

// The event stream ends as stalled when no line arrives for this long.
inline constexpr std::chrono::seconds IdleLimit{60};

// Receives each event of the stream in order, on the thread that runs Events: its type, instant and the
// raw JSON text of its data (empty when the event had none). To stop the stream, cancel the context.
using EventCallback = std::function<void(std::string_view type, const base::Time& at, std::string_view data)>;

namespace detail {
struct ClientState;
}

// Tuning that only tests change.
struct ClientOptions {
    std::chrono::nanoseconds idleLimit = IdleLimit;
};

class Client {
public:
    // The endpoint every connection is opened to.
    ipc::Endpoint Endpoint() const;

    // GET /v1/status.
    base::Result<ipc::Status> Status(const base::Context& ctx) const;
    // GET /v1/locations.
    base::Result<std::vector<Location>> Locations(const base::Context& ctx) const;
    // POST /v1/vpn/connect; the reply comes when the attempt has ended.
    base::Result<ipc::Status> Connect(const base::Context& ctx, const ConnectRequest& request) const;
    // POST /v1/vpn/disconnect.
    base::Result<ipc::Status> Disconnect(const base::Context& ctx) const;
    // GET /v1/config: the whole configuration document.
    base::Result<ipc::Config> Config(const base::Context& ctx) const;
    // PATCH /v1/config with one section holding the keys to change; answers the whole document after it.
    base::Result<ipc::Config> SetConfig(const base::Context& ctx, const ipc::Config& patch) const;
    // POST /v1/auth/login with "{}": starts a device-code sign-in.
    base::Result<LoginResponse> Login(const base::Context& ctx) const;
    // GET /v1/auth/login: the current sign-in.
    base::Result<ipc::LoginState> LoginState(const base::Context& ctx) const;
    // DELETE /v1/auth/login: abandons a pending sign-in; the reply data is not read.
    base::Error CancelLogin(const base::Context& ctx) const;
    // POST /v1/auth/logout; the reply data is not read.
    base::Error Logout(const base::Context& ctx) const;
    // POST /v1/update/check.
    base::Result<UpdateState> CheckUpdate(const base::Context& ctx) const;
    // POST /v1/update/apply; the reply comes when installing has ended.
    base::Result<UpdateApplyResponse> ApplyUpdate(const base::Context& ctx, const UpdateApplyRequest& request) const;
    // POST /v1/debug/probe.
    base::Result<ProbeResult> Probe(const base::Context& ctx, const ProbeRequest& request) const;

    // GET /v1/events with "Accept: text/event-stream": follows the stream, calling `callback` for each event,
    // until the service ends it (no error), ctx ends (its error), no line arrives for the idle limit
    // ("event stream stalled: nothing heard from the daemon for 1m0s", wrapping ErrStreamStalled), the
    // status is not 200 (the service's Error, or "event stream failed with HTTP %d"), or reading fails
    // (a line over 1 MiB, a broken connection: that error). No overall time-out applies.
    base::Error Events(const base::Context& ctx, const EventCallback& callback) const;

    explicit Client(std::shared_ptr<const detail::ClientState> s) : s_(std::move(s)) {}

private:
    std::shared_ptr<const detail::ClientState> s_;
};

// A client for `endpoint`. `token`, when non-empty, goes with every request as "X-Korvane-Token".
// `timeout` bounds each request as a whole (0: no bound). No compression is asked for and no proxy is used;
// idle connections are kept and reused.
Client NewClient(ipc::Endpoint endpoint, std::string token, std::chrono::nanoseconds timeout,
                 ClientOptions options = {});
// NewClient whose first request goes over `open`, a connection already made to `endpoint` (by discovery),
// instead of a new one; should the service have closed it meanwhile, the request opens another.
Client NewClient(ipc::Endpoint endpoint, Conn open, std::string token, std::chrono::nanoseconds timeout);

}  // namespace korvane::ipc
