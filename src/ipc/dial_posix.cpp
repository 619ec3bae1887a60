// Connections on Unix-like systems: Unix-domain sockets; named pipes do not exist here.
#include "ipc/conn.h"

#include <boost/asio/local/stream_protocol.hpp>

#include <cerrno>
#include <sys/socket.h>

namespace korvane::ipc {

// Records the network and address before any attempt, so each DialFailure or ConnectSocket error
// can name them. If the endpoint constructor throws on the path, the dial is reported as
// filename_too_long. An error from ConnectSocket is returned as it is.
base::Result<Conn> DialUnix(const base::Context& ctx, std::string_view path) {
    auto impl = std::make_unique<Conn::Impl>();
    impl->net = "unix";
    impl->addr = path;
    asio::local::stream_protocol::endpoint ep;
    try {
        ep = asio::local::stream_protocol::endpoint(path);
    } catch (const std::exception&) {
        return DialFailure(*impl, "connect: socket path too long", std::make_error_code(std::errc::filename_too_long));
    }
    if (auto err = ConnectSocket(*impl, ctx, asio::generic::stream_protocol::endpoint(ep))) return err;
    return Conn(std::move(impl));
}

// Peeks at one byte without blocking and without consuming it. The result is true only when recv
// fails with EAGAIN or EWOULDBLOCK, meaning the socket is open and nothing is waiting. A waiting
// byte (n > 0), end of stream (n == 0) or any other error all read as false.
bool StillOpen(Conn::Impl& conn) {
    if (!conn.socket.is_open()) return false;
    char byte;
    ssize_t n = ::recv(conn.socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Both arguments are ignored; this always fails on these systems.
base::Result<Conn> DialPipe(const base::Context&, std::string_view) {
    return base::New("named pipes are not supported on this platform; use unix:");
}

}  // namespace korvane::ipc
