// Sending a request and reading its envelope: the machinery under the typed calls of Client (client.cpp)
// and the event stream (events.cpp).
#pragma once

#include "ipc/client.h"
#include "ipc/transport.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane::ipc::detail {

struct ClientState {
    ipc::Endpoint endpoint;
    std::string token;
    std::chrono::nanoseconds timeout{0};  // per request as a whole; 0: none
    ClientOptions options;
    Transport transport;
};

// The HTTP request for `path`: the JSON `body` with "Content-Type: application/json" when there is one,
// no body and no such header otherwise; "X-Korvane-Token" whenever the client has a token.
Request newRequest(const ClientState& c, std::string_view method, std::string_view path,
                   std::optional<std::string> body = std::nullopt);

// Whether a failure to send means that nothing could be reached at the endpoint: a network operation error
// of op "dial" or "open" in the chain, or, without one, a text saying the file or pipe does not exist.
bool isDialError(const base::Error& err);

// A failure to send a request as the caller sees it: "korvaned is not reachable at <endpoint>" wrapping
// ErrUnreachable when isDialError holds, the transport's error unchanged otherwise.
base::Error sendFailure(const ClientState& c, const base::Error& err);

// Sends one request and reads its envelope. Returns the raw "data" of a successful envelope (empty when
// missing or null); fails as the header of client.h describes.
base::Result<std::string> doRequest(const ClientState& c, const base::Context& ctx, std::string_view method,
                                    std::string_view path, std::optional<std::string> body = std::nullopt);

}  // namespace korvane::ipc::detail
