// The requests of unixhttp.h, through the control plane's own transport.
#include "unixhttp.h"

#include "ipc/dial.h"
#include "ipc/transport.h"
#include "paths/rules.h"

namespace korvane::sim {

namespace {

// Builds one ipc::Request from the endpoint and the call's parts, sends it on a new transport
// bound to that endpoint, and reads the reply body to its end; every failure is returned as the
// error.
base::Result<HttpResult> request(ipc::Endpoint ep, std::string_view method, std::string_view path,
                                 std::string_view body, std::chrono::milliseconds timeout,
                                 const std::vector<std::string>& headers) {
    ipc::Request req;
    req.method = std::string(method);
    req.target = std::string(path);
    req.url = ep.BaseURL() + req.target;
    // A TCP endpoint names its own "host:port" as Host, while a local socket or pipe always sends
    // the fixed name "korvaned".
    req.host = ep.scheme == ipc::SchemeTCP ? ep.addr : "korvaned";
    for (const auto& h : headers) {
        // Lines without a colon are skipped; the name is everything before the first colon and the
        // value loses its leading spaces, so "X-A:  b" becomes name "X-A", value "b".
        auto colon = h.find(':');
        if (colon == std::string::npos) continue;
        auto value = h.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        req.headers.emplace_back(h.substr(0, colon), value);
    }
    // POST and PATCH always carry a JSON content type and a body, even an empty one.
    if (!body.empty() || method == "POST" || method == "PATCH") {
        req.headers.emplace_back("Content-Type", "application/json");
        req.body = std::string(body);
    }
    // The same timeout bounds the context and the absolute deadline given to RoundTrip, and the
    // guard cancels the context on every return.
    auto [ctx, cancel] = base::WithTimeout(base::Background(), timeout);
    base::CancelOnExit guard(cancel);
    ipc::Transport transport(ep);
    auto resp = transport.RoundTrip(ctx, req, base::SteadyClock::now() + timeout);
    if (!resp) return resp.error();
    auto text = (*resp)->ReadAll();
    if (!text) return text.error();
    return HttpResult{(*resp)->Status(), std::move(*text)};
}

}  // namespace

std::string_view LocalScheme() {
    // Only Windows path rules select named pipes.
    return paths::NativeRules() == paths::Rules::Windows ? ipc::SchemeNpipe : ipc::SchemeUnix;
}

base::Result<HttpResult> UnixRequest(const std::string& socketPath, std::string_view method, std::string_view path,
                                     std::string_view body, std::chrono::milliseconds timeout,
                                     const std::vector<std::string>& headers) {
    return request(ipc::Endpoint{std::string(LocalScheme()), socketPath}, method, path, body, timeout, headers);
}

base::Result<HttpResult> TCPRequest(const std::string& hostPort, std::string_view method, std::string_view path,
                                    std::string_view body, std::chrono::milliseconds timeout,
                                    const std::vector<std::string>& headers) {
    return request(ipc::Endpoint{std::string(ipc::SchemeTCP), hostPort}, method, path, body, timeout, headers);
}

bool UnixAnswers(const std::string& socketPath) {
    auto [ctx, cancel] = base::WithTimeout(base::Background(), std::chrono::milliseconds(500));
    base::CancelOnExit guard(cancel);
    // Only dials within 500 ms and sends no request.
    return ipc::DialContext(ctx, LocalScheme(), socketPath).has_value();
}

}  // namespace korvane::sim
