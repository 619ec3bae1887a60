// HTTP/1.1 listeners for the simulator: unix sockets (named pipes on Windows) and TCP, many connections at once, keep-alive,
// chunked event streams. Requests are handed to a Handler as plain values (http.h); malformed requests are
// answered with a "bad_request" envelope and the connection is closed.
//
// What a peer can make it spend is bounded: a request's headers and body must arrive within a time limit
// (a few seconds on TCP until a request has carried the access token), bodies over kMaxBody are refused
// as malformed, and each listener holds at most a fixed number of connections, closing any more at once.
// On TCP the token is checked as soon as the headers are in, before any body is read.
#pragma once

#include "base/error.h"
#include "http.h"

#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvane::sim {

// The largest request body: every control-plane request is a small JSON object.
inline constexpr size_t kMaxBody = 64 * 1024;

class Server {
public:
    explicit Server(boost::asio::io_context& io);
    ~Server();

    // Listens on a unix socket at `path` with permission bits `mode` and, when `group` is non-empty, that
    // group. A stale socket file is replaced; a live one (something answers there) is an error, and so is a
    // path that exists and is not a socket.
    base::Error ListenUnix(const std::string& path, unsigned mode, const std::string& group, Handler handler);

    // Listens on this platform's local transport: the unix socket at `address` (as ListenUnix), or on Windows
    // the named pipe \\.\pipe\<address>, open to the current user only (`mode` does not apply; `group`
    // is refused). A pipe name that another process serves is an error.
    base::Error ListenLocal(const std::string& address, unsigned mode, const std::string& group, Handler handler);

    // Listens on "HOST:PORT" (numeric host or "localhost"; port 0 picks a free one) and returns the port.
    // With `admits` set, requests from it are marked viaTCP, and a request whose token `admits` refuses is
    // answered by `handler` at once, without its body, and its connection closed.
    base::Result<int> ListenTCP(const std::string& hostPort, Handler handler,
                                std::function<bool(std::string_view token)> admits = {});

    // Stops accepting: closes every listener (unix socket files are removed unless `keepFiles`).
    void Close(bool keepFiles = false);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Changes the permission bits of a unix socket file; false when that fails (always on Windows).
bool ChmodSocket(const std::string& path, unsigned mode);

}  // namespace korvane::sim
