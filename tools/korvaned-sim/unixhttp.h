// A blocking HTTP/1.1 client over the simulator's local endpoint (or TCP), for its admin commands and for test
// fixtures: one request on a connection of its own (the control plane's transport), the reply read to its end.
// On Windows, where the simulator listens on named pipes, a "socket path" is the name of a pipe.
#pragma once

#include "base/error.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::sim {

// The scheme of this platform's local endpoints: "unix", or "npipe" on Windows.
std::string_view LocalScheme();

struct HttpResult {
    int status = 0;
    std::string body;  // de-chunked
};

// Sends one request to the unix socket at `socketPath` and reads the whole reply, giving up after
// `timeout`, connecting included. `headers` are extra "Name: value" lines. Errors: the socket could not be
// reached (ipc::DialContext's error), the exchange failed or timed out, or the reply is not HTTP.
base::Result<HttpResult> UnixRequest(const std::string& socketPath, std::string_view method, std::string_view path,
                                     std::string_view body = {}, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                     const std::vector<std::string>& headers = {});

// The same over TCP to "IPV4:PORT".
base::Result<HttpResult> TCPRequest(const std::string& hostPort, std::string_view method, std::string_view path,
                                    std::string_view body = {}, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                    const std::vector<std::string>& headers = {});

// Whether something accepts connections at the unix socket `socketPath`.
bool UnixAnswers(const std::string& socketPath);

}  // namespace korvane::sim
