/*
 * Builds each control-plane request from the client's shared, unchanging state, sends it over that
 * state's transport and turns the reply envelope into a typed result or an error. Every route goes
 * through exchange: newRequest fills in method, URL, host and headers, RoundTrip sends it under
 * the context and an optional deadline, and the whole body is then decoded in one pass.
 * sendFailure maps a failure to reach the endpoint onto ErrUnreachable, and every other failure
 * passes through unchanged. The two NewClient overloads differ only in whether the transport
 * starts with a connection that is already open.
 */
#include "ipc/client.h"

#include "ipc/dial.h"
#include "ipc/errors.h"
#include "ipc/send.h"

namespace korvane::ipc {
namespace detail {

Request newRequest(const ClientState& c, std::string_view method, std::string_view path,
                   std::optional<std::string> body) {
    const std::string base = c.endpoint.BaseURL();
    Request r;
    r.method = method;
    r.url = base + std::string(path);
    r.target = path;
    r.host = base.substr(std::string_view("http://").size());
    // Content-Type goes only with a body, and the token header only when the token is non-empty.
    if (body) r.headers.emplace_back("Content-Type", "application/json");
    if (!c.token.empty()) r.headers.emplace_back("X-Korvane-Token", c.token);
    r.body = std::move(body);
    return r;
}

// Checks in order: refused access is never unreachable, then an OpError counts only for the "dial"
// or "open" operation, and last the error text is matched against the two system messages for a
// missing file or socket path.
bool isDialError(const base::Error& err) {
    // A socket that is there but refuses this user is not a missing service.
    if (IsAccessDenied(err)) return false;
    if (auto* op = base::As<OpError>(err)) return op->Op == "dial" || op->Op == "open";
    const std::string text = err.Text();
    return text.find("cannot find the file") != std::string::npos ||
           text.find("no such file or directory") != std::string::npos;
}

base::Error sendFailure(const ClientState& c, const base::Error& err) {
    // The result wraps ErrUnreachable and names the endpoint's String(); the transport's own error
    // is not kept in it.
    if (isDialError(err)) return base::Wrap(ErrUnreachable, "{} at {}", ErrUnreachable, c.endpoint.String());
    return err;
}

namespace {

// Sends one request and decodes its whole body with `decode` (DecodeEnvelope, or DecodeReply<T> to decode
// the data in the same pass): a successful reply's data, else the service's error.
template <class Out, class Reply>
base::Result<Out> exchange(const ClientState& c, const base::Context& ctx, std::string_view method,
                           std::string_view path, std::optional<std::string> body,
                           base::Result<Reply> (*decode)(std::string_view)) {
    std::optional<base::SteadyClock::time_point> deadline;
    // A time-out of zero or less sets no deadline, so only the context bounds the request.
    if (c.timeout > std::chrono::nanoseconds::zero()) deadline = base::SteadyClock::now() + c.timeout;
    auto resp = c.transport.RoundTrip(ctx, newRequest(c, method, path, std::move(body)), deadline);
    if (!resp) return sendFailure(c, resp.error());
    // The status is read before the body and appears only in error text; it never decides success.
    const int status = (*resp)->Status();

    // A body that breaks off or never arrives fails the decode, like any other undecodable body.
    auto text = (*resp)->ReadAll();
    // An oversized body comes back unwrapped, as "reply too large". Any other read failure goes on
    // to the next step and becomes a "decode response (HTTP <status>)" error.
    if (!text && base::Is(text.error(), ErrReplyTooLarge)) return text.error();
    auto reply = text ? decode(*text) : base::Result<Reply>(text.error());
    if (!reply) return base::Wrap(reply.error(), "decode response (HTTP {}): {}", status, reply.error());
    // Success returns Data even when it is empty. Failure returns the service's error through
    // ToError, or the generic status message when the envelope carries no error.
    if (reply->Success) return std::move(reply->Data);
    if (reply->Error) return ToError(*reply->Error);
    return base::Errorf("request failed with HTTP {}", status);
}

}  // namespace

base::Result<std::string> doRequest(const ClientState& c, const base::Context& ctx, std::string_view method,
                                    std::string_view path, std::optional<std::string> body) {
    return exchange<std::string>(c, ctx, method, path, std::move(body), DecodeEnvelope);
}

}  // namespace detail

namespace {

// One route: send, then decode the data of a successful reply into T (left empty without data).
template <class T>
base::Result<T> call(const detail::ClientState& c, const base::Context& ctx, std::string_view method,
                     std::string_view path, std::optional<std::string> body = std::nullopt) {
    return detail::exchange<T>(c, ctx, method, path, std::move(body), DecodeReply<T>);
}

// A route whose reply data is not read.
base::Error send(const detail::ClientState& c, const base::Context& ctx, std::string_view method,
                 std::string_view path, std::optional<std::string> body = std::nullopt) {
    // The reply is still decoded as an envelope, so a service failure is reported; only the data
    // is dropped.
    return detail::doRequest(c, ctx, method, path, std::move(body)).err();
}

// The configuration routes: the data is a JSON object of sections, kept as it came.
base::Result<Config> callConfig(const detail::ClientState& c, const base::Context& ctx, std::string_view method,
                                std::optional<std::string> body) {
    // The envelope is decoded first and its raw data then goes to DecodeConfig, a second pass,
    // instead of one DecodeReply<T> pass.
    auto data = detail::doRequest(c, ctx, method, "/v1/config", std::move(body));
    if (!data) return data.error();
    return DecodeConfig(*data);
}

}  // namespace

Client NewClient(ipc::Endpoint endpoint, std::string token, std::chrono::nanoseconds timeout, ClientOptions options) {
    // The transport is built from the endpoint before the endpoint is moved into the state.
    Transport transport(endpoint);
    return Client(std::make_shared<const detail::ClientState>(detail::ClientState{
        std::move(endpoint), std::move(token), timeout, options, std::move(transport)}));
}

Client NewClient(ipc::Endpoint endpoint, Conn open, std::string token, std::chrono::nanoseconds timeout) {
    // `open` goes to the transport. Options stay at their defaults, so the stream's idle limit is
    // IdleLimit.
    Transport transport(endpoint, std::move(open));
    return Client(std::make_shared<const detail::ClientState>(
        detail::ClientState{std::move(endpoint), std::move(token), timeout, {}, std::move(transport)}));
}

// Returns the endpoint held in the shared state by value.
ipc::Endpoint Client::Endpoint() const { return s_->endpoint; }

base::Result<ipc::Status> Client::Status(const base::Context& ctx) const {
    return call<ipc::Status>(*s_, ctx, "GET", "/v1/status");
}

base::Result<std::vector<Location>> Client::Locations(const base::Context& ctx) const {
    return call<std::vector<Location>>(*s_, ctx, "GET", "/v1/locations");
}

base::Result<ipc::Status> Client::Connect(const base::Context& ctx, const ConnectRequest& request) const {
    return call<ipc::Status>(*s_, ctx, "POST", "/v1/vpn/connect", Encode(request));
}

base::Result<ipc::Status> Client::Disconnect(const base::Context& ctx) const {
    return call<ipc::Status>(*s_, ctx, "POST", "/v1/vpn/disconnect");
}

base::Result<ipc::Config> Client::Config(const base::Context& ctx) const {
    return callConfig(*s_, ctx, "GET", std::nullopt);
}

base::Result<ipc::Config> Client::SetConfig(const base::Context& ctx, const ipc::Config& patch) const {
    return callConfig(*s_, ctx, "PATCH", DumpJSON(patch));
}

base::Result<LoginResponse> Client::Login(const base::Context& ctx) const {
    return call<LoginResponse>(*s_, ctx, "POST", "/v1/auth/login", Encode(LoginRequest{}));
}

base::Result<ipc::LoginState> Client::LoginState(const base::Context& ctx) const {
    return call<ipc::LoginState>(*s_, ctx, "GET", "/v1/auth/login");
}

base::Error Client::CancelLogin(const base::Context& ctx) const { return send(*s_, ctx, "DELETE", "/v1/auth/login"); }

base::Error Client::Logout(const base::Context& ctx) const { return send(*s_, ctx, "POST", "/v1/auth/logout"); }

base::Result<UpdateState> Client::CheckUpdate(const base::Context& ctx) const {
    return call<UpdateState>(*s_, ctx, "POST", "/v1/update/check");
}

base::Result<UpdateApplyResponse> Client::ApplyUpdate(const base::Context& ctx, const UpdateApplyRequest& request) const {
    return call<UpdateApplyResponse>(*s_, ctx, "POST", "/v1/update/apply", Encode(request));
}

base::Result<ProbeResult> Client::Probe(const base::Context& ctx, const ProbeRequest& request) const {
    return call<ProbeResult>(*s_, ctx, "POST", "/v1/debug/probe", Encode(request));
}

}  // namespace korvane::ipc
