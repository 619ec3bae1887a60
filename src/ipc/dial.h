// Opening a connection to the service: a Unix-domain socket or TCP here, a named pipe on Windows.
#pragma once

#include "base/context.h"
#include "base/error.h"

#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace korvane::ipc {

// A failed network operation (the connection could not be made, or broke): which operation ("dial" for
// establishing a connection, "read", "write"), the network ("unix", "tcp"), the address and the system's error.
// Its text reads like "dial unix /run/korvane/korvaned.sock: connect: no such file or directory". When the
// operation ended because its context ended, the context's error is the wrapped cause.
struct OpError {
    std::string Op;
    std::string Net;
    std::string Addr;
    std::error_code Code;  // the system's error; empty when the cause is the context's end
    std::string Reason;    // e.g. "connect: connection refused"

    std::string Text() const;
};

// Whether err is, or wraps, a connection that the service's socket refused to this user (EACCES or EPERM
// on connect): the service may be running but not for us.
bool IsAccessDenied(const base::Error& err);

// An open byte stream to the service. Destroying it closes the connection.
class Conn {
public:
    struct Impl;  // the I/O objects, known only to the transport (ipc/conn.h)

    explicit Conn(std::unique_ptr<Impl> impl);
    Conn(Conn&&) noexcept;
    Conn& operator=(Conn&&) noexcept;
    ~Conn();

    // Closes the connection now; the value stays valid but unusable.
    void Close();

    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Opens a connection to `addr` over `scheme`, bounded by ctx:
// - "unix": connects to the socket at the path `addr`;
// - "tcp": connects to "host:port" (a numeric address or "localhost");
// - "npipe": on Windows opens the pipe \\.\pipe\<addr> (retrying every 10 ms while every instance is busy);
//   elsewhere fails with "named pipes are not supported on this platform; use unix:";
// - anything else: "unsupported endpoint scheme %q".
// A connection that could not be established fails with an OpError of op "dial" wrapping, when ctx ended
// meanwhile, the context's error; a context that had already ended fails with its own error.
base::Result<Conn> DialContext(const base::Context& ctx, std::string_view scheme, std::string_view addr);

}  // namespace korvane::ipc
