// The HTTP/1.1 layer of the client: requests over pooled, kept-alive connections to one endpoint.
//
// Plain interface on purpose: Beast stays inside transport.cpp.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "ipc/dial.h"
#include "ipc/endpoint.h"
#include "ipc/errors.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::ipc {

struct Request {
    std::string method;  // "GET", "POST", …
    std::string url;     // the endpoint's BaseURL followed by the path, used in error texts
    std::string target;  // the path
    std::string host;    // the Host header
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;  // sent with its length; none: no body at all
};

// A reply whose status and headers have arrived and whose body is read as it comes. Destroying it closes
// the body: a connection whose reply was read to its end and may be kept goes back to the pool, any other
// connection is closed.
class Response {
public:
    struct Impl;
    explicit Response(std::unique_ptr<Impl> impl);
    ~Response();

    int Status() const;

    // The next piece of the body, replacing the content of `out`; false once the body has ended. Fails when
    // the connection breaks (that error), the context ends (its error) or the deadline passes (an error
    // wrapping base::DeadlineExceeded; Expired() is then true).
    base::Result<bool> Read(std::string& out);
    // The rest of the body, when it is at most `limit` bytes; ErrReplyTooLarge as soon as it is known to be
    // longer (from its Content-Length, or once that much has arrived), and the connection is then dropped.
    base::Result<std::string> ReadAll(size_t limit = kMaxReplyBody);
    // Changes the deadline of further reads (none: unbounded).
    void SetDeadline(std::optional<base::SteadyClock::time_point> deadline);
    // Whether a read was cut short by the deadline.
    bool Expired() const;

private:
    std::unique_ptr<Impl> impl_;
};

// The connection pool and round trips of one client; shared by its copies and by open responses.
class Transport {
public:
    // `first`, when given, is a connection already open to `endpoint`: it waits in the pool for the first
    // request.
    explicit Transport(Endpoint endpoint, std::optional<Conn> first = std::nullopt);
    ~Transport();

    // Sends `req` on an idle connection of the pool or a new one opened with DialContext, and waits for the
    // reply's status and headers. `deadline` bounds the whole exchange, body included, until changed with
    // SetDeadline. A connection that cannot be opened fails with DialContext's error; later failures read
    // like `Get "http://korvaned/v1/status": <cause>` and wrap the cause: the context's error when it ended,
    // an error wrapping base::DeadlineExceeded past the deadline, the connection's failure otherwise. A kept
    // connection that turns out to be closed by the service is replaced once, transparently.
    base::Result<std::unique_ptr<Response>> RoundTrip(const base::Context& ctx, const Request& req,
                                                      std::optional<base::SteadyClock::time_point> deadline) const;

    struct Pool;

private:
    std::shared_ptr<Pool> pool_;
};

}  // namespace korvane::ipc
