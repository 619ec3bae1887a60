#include "ipc/conn.h"

#include "base/ascii.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cctype>

namespace korvane::ipc {
namespace {

// Texts as the system spells them, in the lower case of the rest of our messages.
std::string lowerFirst(std::string s) {
    if (!s.empty()) s[0] = base::AsciiLower(s[0]);
    return s;
}

std::error_code toStd(const boost::system::error_code& ec) {
    if (ec.category() == boost::system::system_category()) return {ec.value(), std::system_category()};
    return ec;  // Boost's own categories convert to an equivalent std category
}

}  // namespace

std::string OpError::Text() const {
    std::string s = Op + " " + Net;
    if (!Addr.empty()) s += " " + Addr;
    return s + ": " + Reason;
}

base::Error TimeoutError() {
    return base::Wrap(base::DeadlineExceeded, "{} (client time-out)", base::DeadlineExceeded);
}

void Conn::Impl::Close() {
    Visit([](auto& s) {
        boost::system::error_code ignored;
        s.close(ignored);
    });
}

base::Error Conn::Impl::OpFailure(const char* op, const boost::system::error_code& ec) const {
    return base::Make(OpError{op, net, addr, toStd(ec), std::string(op) + ": " + lowerFirst(ec.message())});
}

base::Error DialFailure(const Conn::Impl& conn, std::string reason, std::error_code code, base::Error cause) {
    return base::Make(OpError{"dial", conn.net, conn.addr, code, std::move(reason)}, std::move(cause));
}

base::Error ConnectSocket(Conn::Impl& conn, const base::Context& ctx,
                          const asio::generic::stream_protocol::endpoint& ep) {
    boost::system::error_code ec;
    conn.socket.close(ec);
    conn.socket.open(ep.protocol(), ec);
    if (ec) return DialFailure(conn, "socket: " + lowerFirst(ec.message()), toStd(ec));
    bool done = false;
    {
        IOGuard guard(conn, ctx);
        conn.socket.async_connect(ep, [&](const boost::system::error_code& e) {
            ec = e;
            done = true;
        });
        if (auto why = guard.Run(done)) return DialFailure(conn, why.Text(), {}, why);
    }
    if (!conn.socket.is_open()) {  // a cancel that came in as the connect completed closed it
        base::Error why = ctx.Err() ? ctx.Err() : base::Canceled;
        return DialFailure(conn, why.Text(), {}, why);
    }
    if (ec) {
        conn.socket.close();
        return DialFailure(conn, "connect: " + lowerFirst(ec.message()), toStd(ec));
    }
    return {};
}

IOGuard::IOGuard(Conn::Impl& conn, const base::Context& ctx) : conn_(conn), ctx_(ctx), timer_(conn.io) {
    // Runs on the cancelling thread: hand the abort to the connection's own thread. The context's deadline
    // is this guard's own timer's to watch (arm), which spares the process a thread that wakes at it.
    reg_ = ctx_.OnCancelUntimed([this] { asio::post(conn_.io, [this] { abort(ctx_.Err()); }); });
    arm();
}

IOGuard::~IOGuard() {
    timer_.cancel();
    reg_.Release();  // no abort is posted after this
    conn_.io.restart();
    conn_.io.poll();  // run what is queued (a cancelled wait, a posted abort) while `this` is alive
}

void IOGuard::SetDeadline(std::optional<base::SteadyClock::time_point> deadline) {
    deadline_ = deadline;
    arm();
}

void IOGuard::arm() {
    std::optional<base::SteadyClock::time_point> at = deadline_;
    if (auto ctxDeadline = ctx_.Deadline(); ctxDeadline && (!at || *ctxDeadline < *at)) at = ctxDeadline;
    if (!at) {
        timer_.cancel();
        return;
    }
    timer_.expires_at(*at);
    timer_.async_wait([this](const boost::system::error_code& ec) {
        if (ec || aborted_) return;
        if (auto err = ctx_.Err()) {  // the context's deadline came first
            abort(std::move(err));
            return;
        }
        timedOut_ = true;
        abort(TimeoutError());
    });
}

base::Error IOGuard::Run(const bool& done) {
    conn_.io.restart();
    while (!done) {
        if (conn_.io.run_one() == 0) break;
    }
    return aborted_;
}

void IOGuard::abort(base::Error why) {
    if (aborted_) return;
    aborted_ = std::move(why);
    conn_.Close();
}

}  // namespace korvane::ipc
