// The I/O objects behind a Conn and the guard that binds one exchange on it to a context and a deadline.
// Only the dialer and the HTTP transport include this (it pulls in Asio).
#pragma once

#include "base/context.h"
#include "ipc/dial.h"

#include <boost/asio/generic/stream_protocol.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#ifdef _WIN32
#include <boost/asio/windows/stream_handle.hpp>
#endif

#include <optional>

namespace korvane::ipc {

namespace asio = boost::asio;

// Each connection owns a private io_context that runs on the thread using the connection, so a blocking
// call costs no extra thread and cancellation is a post into that context.
struct Conn::Impl {
    asio::io_context io;  // declared first: destroyed after the stream that was made from it
    asio::generic::stream_protocol::socket socket{io};
#ifdef _WIN32
    std::optional<asio::windows::stream_handle> pipe;  // set for named pipes; socket stays closed then
#endif
    std::string net;   // "unix", "tcp" or "npipe", for error texts
    std::string addr;

    // Calls f with the stream this connection uses.
    template <class F>
    decltype(auto) Visit(F&& f) {
#ifdef _WIN32
        if (pipe) return f(*pipe);
#endif
        return f(socket);
    }
    bool IsOpen() {
        return Visit([](auto& s) { return s.is_open(); });
    }
    // Closes the stream: every pending and later operation on it fails.
    void Close();
    // The failure of an operation on this connection as an OpError ("read unix /x.sock: read: …").
    base::Error OpFailure(const char* op, const boost::system::error_code& ec) const;
};

// A failure to open a file-like object by its path (a named pipe): "open <path>: <system's text>". It is
// not a network operation error, so only its text tells a missing pipe ("cannot find the file").
struct PathError {
    std::string Op;
    std::string Path;
    std::error_code Code;
    std::string Reason;

    std::string Text() const { return Op + " " + Path + ": " + Reason; }
};

// The error of an I/O cut short by an IOGuard's deadline; it wraps base::DeadlineExceeded.
base::Error TimeoutError();

// Opens conn.socket and connects it to `ep`, bounded by ctx. Failures are OpErrors of op "dial".
base::Error ConnectSocket(Conn::Impl& conn, const base::Context& ctx,
                          const asio::generic::stream_protocol::endpoint& ep);

// The dial error for `conn`'s network and address: "dial <net> <addr>: <reason>", wrapping `cause`.
base::Error DialFailure(const Conn::Impl& conn, std::string reason, std::error_code code = {}, base::Error cause = {});

// Binds the I/O of one exchange on a connection to a context and an optional deadline. Start an operation
// on conn.io whose completion handler sets a flag, then Run(flag): it runs the connection's io_context on
// this thread until the flag is set. When ctx ends or the deadline passes first, the connection is closed
// (so the operation completes at once) and Run returns why: ctx.Err(), or TimeoutError(). Once aborted,
// every later Run returns the same reason. The destructor leaves nothing queued that refers to the guard.
class IOGuard {
public:
    IOGuard(Conn::Impl& conn, const base::Context& ctx);
    IOGuard(const IOGuard&) = delete;
    IOGuard& operator=(const IOGuard&) = delete;
    ~IOGuard();

    void SetDeadline(std::optional<base::SteadyClock::time_point> deadline);
    base::Error Run(const bool& done);
    // Why the exchange was cut short, or empty.
    const base::Error& Aborted() const { return aborted_; }
    // Whether it was the deadline that cut the exchange short.
    bool TimedOut() const { return timedOut_; }

private:
    void abort(base::Error why);
    // Sets the timer for the earlier of the deadline and the context's.
    void arm();

    Conn::Impl& conn_;
    base::Context ctx_;
    std::optional<base::SteadyClock::time_point> deadline_;
    asio::steady_timer timer_;
    base::Error aborted_;
    bool timedOut_ = false;
    base::CancelRegistration reg_;
};

// The per-platform halves of DialContext (dial_posix.cpp, dial_windows.cpp).
base::Result<Conn> DialUnix(const base::Context& ctx, std::string_view path);
base::Result<Conn> DialPipe(const base::Context& ctx, std::string_view name);
// Whether an idle connection is still usable: the service has neither closed it nor sent anything.
bool StillOpen(Conn::Impl& conn);

}  // namespace korvane::ipc
