// HTTP/1.1 over a Conn with Beast. Every exchange runs on the caller's thread, in the connection's own
// io_context, under an IOGuard that ends it when the context ends or the deadline passes.
#include "ipc/transport.h"

#include "base/ascii.h"
#include "base/gofmt.h"
#include "ipc/conn.h"
#include "ipc/errors.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <cctype>
#include <mutex>

namespace korvane::ipc {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

namespace {

constexpr size_t kMaxIdle = 4;                         // idle connections kept per client
constexpr auto kIdleTimeout = std::chrono::seconds(90);  // an idle connection older than this is closed
constexpr size_t kReadPiece = 64 * 1024;

// A connection with the bytes read past the current reply.
struct PooledConn {
    Conn conn;
    beast::flat_buffer buffer;
    base::SteadyClock::time_point idleSince;
};

// "Get", "Post": the method as the error texts spell it.
std::string opName(std::string_view method) {
    if (method.empty()) return {};
    return method.front() + base::AsciiLower(method.substr(1));
}

bool idempotent(std::string_view method) {
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS";
}

}  // namespace

struct Transport::Pool {
    Endpoint endpoint;
    std::mutex mu;
    std::vector<std::unique_ptr<PooledConn>> idle;  // most recently used last

    std::unique_ptr<PooledConn> Get() {
        std::unique_lock lock(mu);
        while (!idle.empty()) {
            auto pc = std::move(idle.back());
            idle.pop_back();
            if (base::SteadyClock::now() - pc->idleSince < kIdleTimeout && StillOpen(pc->conn.impl())) return pc;
        }
        return nullptr;
    }

    void Put(std::unique_ptr<PooledConn> pc) {
        pc->idleSince = base::SteadyClock::now();
        std::unique_lock lock(mu);
        if (idle.size() >= kMaxIdle) idle.erase(idle.begin());
        idle.push_back(std::move(pc));
    }
};

struct Response::Impl {
    Impl(std::shared_ptr<Transport::Pool> p, std::unique_ptr<PooledConn> c, const base::Context& ctx)
        : pool(std::move(p)), pc(std::move(c)), guard(std::make_unique<IOGuard>(pc->conn.impl(), ctx)) {
        parser.body_limit(boost::none);  // the event stream's body never ends
    }

    ~Impl() {
        guard.reset();  // drains the connection's io_context first
        bool reusable = !failed && parser.is_done() && parser.keep_alive() && pc->buffer.size() == 0 &&
                        pc->conn.impl().IsOpen();
        if (reusable) pool->Put(std::move(pc));
    }

    // Runs one Beast operation to completion under the guard; returns its error or the guard's reason.
    template <class Start>
    error_code run(Start start, base::Error& aborted) {
        bool done = false;
        error_code ec;
        pc->conn.impl().Visit([&](auto& stream) {
            start(stream, [&](const error_code& e, size_t) {
                ec = e;
                done = true;
            });
        });
        aborted = guard->Run(done);
        if (aborted || (ec && ec != http::error::need_buffer)) failed = true;
        return ec;
    }

    // The failure of a read or write as our error: the guard's reason, or the connection's.
    base::Error failure(const char* op, const error_code& ec, const base::Error& aborted) {
        if (aborted) return aborted;
        if (ec == http::error::end_of_stream || ec == http::error::partial_message || ec == asio::error::eof) {
            return base::New(parser.got_some() ? "connection closed in the middle of the reply"
                                               : "connection closed before the reply");
        }
        if (ec.category() == http::make_error_code(http::error::end_of_stream).category())
            return base::Errorf("malformed reply: {}", ec.message());
        return pc->conn.impl().OpFailure(op, ec);
    }

    std::shared_ptr<Transport::Pool> pool;
    std::unique_ptr<PooledConn> pc;
    std::unique_ptr<IOGuard> guard;
    http::response_parser<http::buffer_body> parser;
    bool failed = false;
    bool expired = false;
};

Response::Response(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Response::~Response() = default;

int Response::Status() const { return static_cast<int>(impl_->parser.get().result_int()); }

base::Result<bool> Response::Read(std::string& out) {
    auto& p = impl_->parser;
    // Only what arrives is written: a zero-filled 64 KiB would cost a short reply more than the reply itself.
    out.resize_and_overwrite(kReadPiece, [](char*, size_t n) { return n; });
    size_t got = 0;
    while (got == 0 && !p.is_done()) {
        p.get().body().data = out.data();
        p.get().body().size = out.size();
        base::Error aborted;
        error_code ec = impl_->run(
            [&](auto& stream, auto handler) { http::async_read_some(stream, impl_->pc->buffer, p, handler); },
            aborted);
        got = out.size() - p.get().body().size;
        if (aborted) {
            impl_->expired = impl_->guard->TimedOut();
            out.clear();
            return aborted;
        }
        if (ec && ec != http::error::need_buffer) {
            out.clear();
            return impl_->failure("read", ec, aborted);
        }
    }
    out.resize(got);
    return got > 0 || !p.is_done();
}

base::Result<std::string> Response::ReadAll(size_t limit) {
    auto tooLarge = [&] {
        impl_->failed = true;  // the rest of the body is never read: the connection cannot be reused
        return base::Wrap(ErrReplyTooLarge, "{} (over {} MiB)", ErrReplyTooLarge, limit >> 20);
    };
    if (auto length = impl_->parser.content_length(); length && *length > limit) return tooLarge();
    std::string all, piece;
    for (;;) {
        auto more = Read(piece);
        if (!more) return more.error();
        if (!*more) return all;
        if (piece.size() > limit - all.size()) return tooLarge();
        all += piece;
    }
}

void Response::SetDeadline(std::optional<base::SteadyClock::time_point> deadline) { impl_->guard->SetDeadline(deadline); }

bool Response::Expired() const { return impl_->expired; }

Transport::Transport(Endpoint endpoint, std::optional<Conn> first) : pool_(std::make_shared<Pool>()) {
    pool_->endpoint = std::move(endpoint);
    if (first) pool_->Put(std::make_unique<PooledConn>(PooledConn{std::move(*first), {}, {}}));
}
Transport::~Transport() = default;

namespace {

http::request<http::string_body> toBeast(const Request& req) {
    http::request<http::string_body> r{http::string_to_verb(req.method), req.target, 11};
    if (r.method() == http::verb::unknown) r.method_string(req.method);
    r.set(http::field::host, req.host);
    for (auto& [name, value] : req.headers) r.set(name, value);
    if (req.body) r.body() = *req.body;
    r.prepare_payload();  // Content-Length for a body, and "0" for a POST, PUT or PATCH without one
    return r;
}

}  // namespace

base::Result<std::unique_ptr<Response>> Transport::RoundTrip(const base::Context& ctx, const Request& req,
                                                              std::optional<base::SteadyClock::time_point> deadline) const {
    auto fail = [&](const base::Error& cause) {
        return base::Wrap(cause, "{} {}: {}", opName(req.method), base::Quote(req.url), cause);
    };
    if (auto err = ctx.Err()) return fail(err);
    const auto message = toBeast(req);

    for (int attempt = 0;; ++attempt) {
        auto pc = attempt == 0 ? pool_->Get() : nullptr;
        const bool reused = pc != nullptr;
        if (!pc) {
            base::Context dctx = ctx;
            base::CancelFunc cancel;
            if (deadline) std::tie(dctx, cancel) = base::WithDeadline(ctx, *deadline);
            base::CancelOnExit done(cancel);
            auto conn = DialContext(dctx, pool_->endpoint.scheme, pool_->endpoint.addr);
            if (!conn) return conn.error();  // already names the operation and the address
            pc = std::make_unique<PooledConn>(PooledConn{std::move(*conn), {}, {}});
        }

        auto impl = std::make_unique<Response::Impl>(pool_, std::move(pc), ctx);
        impl->guard->SetDeadline(deadline);
        base::Error aborted;
        error_code ec = impl->run(
            [&](auto& stream, auto handler) { http::async_write(stream, message, handler); }, aborted);
        if (ec || aborted) {
            if (reused && !aborted) continue;  // a kept connection the service had closed: nothing was sent
            return fail(impl->failure("write", ec, aborted));
        }
        ec = impl->run(
            [&](auto& stream, auto handler) {
                http::async_read_header(stream, impl->pc->buffer, impl->parser, handler);
            },
            aborted);
        if (ec || aborted) {
            if (reused && !aborted && !impl->parser.got_some() && idempotent(req.method)) continue;
            return fail(impl->failure("read", ec, aborted));
        }
        return std::make_unique<Response>(std::move(impl));
    }
}

}  // namespace korvane::ipc
