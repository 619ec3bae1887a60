// The only file that speaks HTTP on the wire (Boost.Beast).
#include "server.h"

#include "events.h"
#include "ipc/records.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#ifndef _WIN32
#include <boost/asio/local/stream_protocol.hpp>
#endif
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <fmt/format.h>

#ifdef _WIN32
#include "pipe.h"

#include <boost/asio/windows/overlapped_ptr.hpp>
#include <boost/asio/windows/stream_handle.hpp>
#else
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <list>
#include <sstream>

namespace korvane::sim {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
#ifndef _WIN32
using unix_proto = asio::local::stream_protocol;
#endif
constexpr auto tuple = asio::as_tuple(asio::use_awaitable);

namespace {

// A peer has this long to send a request's headers and body (or, between requests, to start the next
// one): longer than a client keeps an idle connection (90 s), so a client always lets go of an idle one
// first. On TCP, until one of its requests has carried the access token, only kUntrustedTimeout.
constexpr auto kRequestTimeout = std::chrono::seconds(120);
constexpr auto kUntrustedTimeout = std::chrono::seconds(2);
// Connections one listener holds at once. TCP gets fewer, so strangers cannot use up the descriptors the
// owner's local endpoint (unix socket or named pipe) needs.
constexpr size_t kMaxLocalConnections = 512;
constexpr size_t kMaxTCPConnections = 128;

std::string envelopeBody(std::string_view code, std::string message) {
    ipc::Envelope e;
    e.Error = ipc::Error{std::string(code), std::move(message)};
    return ipc::Encode(e) + "\n";
}

// Whether a read error means the request itself was malformed (as opposed to the peer going away).
bool malformed(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Ends the sending direction (or both) of a socket. A pipe has no half-close: it only ends by closing,
// which still lets the client read what was written before.
template <class Stream>
void shutdownStream(Stream& s, asio::socket_base::shutdown_type what) {
    if constexpr (requires { s.shutdown(what); }) {
        beast::error_code ignored;
        s.shutdown(what, ignored);
    }
}

// g++ 12 can destroy a temporary with a destructor twice when it appears inside a co_await expression, so
// every such value below is a named local first.

template <class Socket>
awaitable<void> writeChunk(Socket& sock, std::string_view data, beast::error_code& ec) {
    auto chunk = http::make_chunk(asio::buffer(data.data(), data.size()));
    auto [e, n] = co_await asio::async_write(sock, chunk, tuple);
    ec = e;
}

// Watches a streaming connection for the peer going away, so its stream ends at once instead of at the
// next write.
template <class Socket>
awaitable<void> watchPeer(std::shared_ptr<Socket> sock, std::shared_ptr<Subscriber> sub) {
    char buf[512];
    for (;;) {
        auto [ec, n] = co_await sock->async_read_some(asio::buffer(buf), tuple);
        if (ec) break;
    }
    sub->closed = sub->reset = true;
    sub->wake.cancel();
}

template <class Socket>
awaitable<void> stream(const std::shared_ptr<Socket>& sock, const std::shared_ptr<Subscriber>& sub, unsigned version) {
    http::response<http::empty_body> res{http::status::ok, version};
    res.set(http::field::content_type, "text/event-stream");
    res.set(http::field::cache_control, "no-cache");
    res.chunked(true);
    http::response_serializer<http::empty_body> sr{res};
    auto [hec, hn] = co_await http::async_write_header(*sock, sr, tuple);
    if (hec) co_return;
    asio::co_spawn(sock->get_executor(), watchPeer(sock, sub), asio::detached);
    sub->abort = [weak = std::weak_ptr<Socket>(sock)] {
        if (auto s = weak.lock()) {
            beast::error_code ignored;
            s->close(ignored);
        }
    };

    EventHub& hub = sub->hub;
    beast::error_code ec;
    while (!ec && !sub->reset) {
        if (!hub.Stalled() && !sub->lines.empty()) {
            std::string batch = sub->TakeAll();
            co_await writeChunk(*sock, batch, ec);
            continue;
        }
        if (sub->closed) {
            auto last = http::make_chunk_last();
            co_await asio::async_write(*sock, last, tuple);
            break;
        }
        sub->wake.expires_after(hub.Stalled() ? std::chrono::milliseconds(std::chrono::hours(24)) : hub.KeepAlive());
        auto [wec] = co_await sub->wake.async_wait(tuple);
        if (!wec && !hub.Stalled() && !sub->closed) co_await writeChunk(*sock, ": keep-alive\n", ec);
    }
    beast::error_code ignored;
    shutdownStream(*sock, asio::socket_base::shutdown_both);
    sock->close(ignored);
}

template <class Socket>
awaitable<void> reply(Socket& sock, unsigned version, bool keepAlive, const Reply& r, beast::error_code& ec) {
    http::response<http::string_body> res{static_cast<http::status>(r.status), version};
    res.set(http::field::content_type, r.contentType);
    res.set(http::field::server, "korvaned-sim");
    res.keep_alive(keepAlive);
    res.body() = r.body;
    res.prepare_payload();
    if (r.cut) {
        // The whole head and the beginning of the body, then nothing: the length announces more.
        std::ostringstream text;
        text << res;
        std::string wire = std::move(text).str();
        wire.resize(wire.size() - r.body.size() + std::min(*r.cut, r.body.size()));
        auto [e, n] = co_await asio::async_write(sock, asio::buffer(wire), tuple);
        if (r.crash) std::_Exit(70);
        ec = e ? e : asio::error::connection_aborted;
        co_return;
    }
    auto [e, n] = co_await http::async_write(sock, res, tuple);
    ec = e;
}

// After refusing a request, reads (and drops) what the peer is still sending before closing, so it gets to
// read the refusal instead of a reset. Bounded, so a peer cannot keep the connection busy.
template <class Socket>
awaitable<void> drain(Socket& sock) {
    shutdownStream(sock, asio::socket_base::shutdown_send);
    static char sink[16384];
    for (size_t total = 0; total < (16u << 20);) {
        auto [ec, n] = co_await sock.async_read_some(asio::buffer(sink), tuple);
        if (ec) break;
        total += n;
    }
}

// Closes a connection whose peer is too slow: armed while a request is awaited, disarmed once it is in.
template <class Socket>
class Watchdog {
public:
    explicit Watchdog(const std::shared_ptr<Socket>& sock) : timer_(sock->get_executor()), sock_(sock) {}
    void Arm(std::chrono::steady_clock::duration limit) {
        timer_.expires_after(limit);
        timer_.async_wait([sock = sock_](const beast::error_code& ec) {
            auto s = sock.lock();
            if (ec || !s) return;
            beast::error_code ignored;
            s->close(ignored);
        });
    }
    void Disarm() { timer_.cancel(); }

private:
    asio::steady_timer timer_;
    std::weak_ptr<Socket> sock_;
};

// One connection counted against its listener's limit for as long as it lives.
struct Slot {
    std::shared_ptr<size_t> open;
    explicit Slot(std::shared_ptr<size_t> o) : open(std::move(o)) { ++*open; }
    ~Slot() { --*open; }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
};

using Admits = std::function<bool(std::string_view token)>;

Request toRequest(http::request<http::string_body>& msg, bool viaTCP) {
    Request r;
    r.method = std::string(msg.method_string());
    std::string_view target = msg.target();
    auto q = target.find('?');
    r.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
    r.contentType = std::string(msg[http::field::content_type]);
    r.token = std::string(msg["X-Korvane-Token"]);
    r.body = std::move(msg.body());
    r.viaTCP = viaTCP;
    return r;
}

template <class Socket>
awaitable<void> session(std::shared_ptr<Socket> sock, Handler handler, Admits admits,
                        std::shared_ptr<size_t> open) {
    Slot slot(std::move(open));
    const bool viaTCP = static_cast<bool>(admits);
    bool trusted = !viaTCP;  // on TCP, once a request carried the token
    Watchdog<Socket> dog(sock);
    beast::flat_buffer buf;
    for (;;) {
        http::request_parser<http::string_body> parser;
        parser.body_limit(kMaxBody);
        parser.header_limit(64 * 1024);
        dog.Arm(trusted ? kRequestTimeout : kUntrustedTimeout);
        auto [hec, hn] = co_await http::async_read_header(*sock, buf, parser, tuple);
        beast::error_code ec = hec;
        if (!ec && viaTCP && !admits(parser.get()["X-Korvane-Token"])) {
            // Refused before its body is read: a stranger gets nothing but the refusal.
            auto refused = handler(toRequest(parser.get(), true));
            Reply rep = co_await std::move(refused);
            beast::error_code ignored;
            co_await reply(*sock, parser.get().version(), false, rep, ignored);
            co_await drain(*sock);
            break;
        }
        if (viaTCP && !ec) trusted = true;
        if (!ec) {
            if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                http::response<http::empty_body> cont{http::status::continue_, parser.get().version()};
                co_await http::async_write(*sock, cont, tuple);
            }
            auto [bec, bn] = co_await http::async_read(*sock, buf, parser, tuple);
            ec = bec;
        }
        if (ec) {
            if (malformed(ec)) {  // still watched: the refusal and the drain end with the time limit
                beast::error_code ignored;
                Reply bad{400, "application/json",
                          envelopeBody(ipc::code::BadRequest, "malformed request: " + ec.message()), nullptr};
                co_await reply(*sock, 11, false, bad, ignored);
                co_await drain(*sock);
            }
            break;
        }
        dog.Disarm();
        auto& msg = parser.get();
        auto pending = handler(toRequest(msg, viaTCP));
        Reply rep = co_await std::move(pending);
        if (rep.events) {
            co_await stream(sock, rep.events, msg.version());
            co_return;
        }
        co_await reply(*sock, msg.version(), msg.keep_alive(), rep, ec);
        if (ec || !msg.keep_alive()) break;
    }
    beast::error_code ignored;
    shutdownStream(*sock, asio::socket_base::shutdown_both);
    sock->close(ignored);
}

template <class Acceptor>
awaitable<void> acceptLoop(std::shared_ptr<Acceptor> acc, Handler handler, Admits admits, size_t limit) {
    using Socket = typename Acceptor::protocol_type::socket;
    auto open = std::make_shared<size_t>(0);
    for (;;) {
        auto [ec, sock] = co_await acc->async_accept(tuple);
        if (ec == asio::error::operation_aborted || !acc->is_open()) co_return;
        if (ec) {
            // Out of descriptors and the like: wait a little instead of spinning.
            asio::steady_timer t(acc->get_executor(), std::chrono::milliseconds(50));
            co_await t.async_wait(tuple);
            continue;
        }
        if (*open >= limit) {  // full: this one is closed at once and the descriptor is free again
            beast::error_code ignored;
            sock.close(ignored);
            continue;
        }
        asio::co_spawn(acc->get_executor(),
                       session(std::make_shared<Socket>(std::move(sock)), handler, admits, open), asio::detached);
    }
}

#ifdef _WIN32
using Pipe = asio::windows::stream_handle;

// Waits for a client on a listening pipe instance.
awaitable<beast::error_code> connectPipe(Pipe& pipe) {
    auto [ec] = co_await asio::async_initiate<decltype(tuple), void(beast::error_code)>(
        [&pipe](auto handler) {
            asio::windows::overlapped_ptr ov(pipe.get_executor(),
                                             [h = std::move(handler)](beast::error_code e, std::size_t) mutable {
                                                 std::move(h)(e);
                                             });
            DWORD code = ConnectPipe(pipe.native_handle(), ov.get());
            if (code == ERROR_IO_PENDING) ov.release();
            else ov.complete(beast::error_code(static_cast<int>(code), asio::error::get_system_category()), 0);
        },
        tuple);
    co_return ec;
}

// A pipe has no acceptor: each client takes the listening instance, and the next one is made before the
// session starts, so a pipe instance always exists (clients find the pipe busy, never missing).
struct PipeListener {
    std::string name;
    std::shared_ptr<Pipe> listening;
    bool closed = false;
};

awaitable<void> pipeLoop(std::shared_ptr<PipeListener> l, Handler handler) {
    auto open = std::make_shared<size_t>(0);
    while (!l->closed) {
        std::shared_ptr<Pipe> pipe = l->listening;
        auto ec = co_await connectPipe(*pipe);
        if (l->closed) co_return;
        auto next = NewPipeInstance(l->name, false);
        if (!next) {
            asio::steady_timer t(pipe->get_executor(), std::chrono::milliseconds(50));
            co_await t.async_wait(tuple);
            continue;
        }
        l->listening = std::make_shared<Pipe>(pipe->get_executor(), *next);
        if (ec) continue;
        if (*open >= kMaxLocalConnections) {  // full: this client is let go at once
            beast::error_code ignored;
            pipe->close(ignored);
            continue;
        }
        asio::co_spawn(pipe->get_executor(), session(pipe, handler, Admits(), open), asio::detached);
    }
}
#else
// Whether something accepts connections on the unix socket at `path`.
bool answers(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}
#endif

}  // namespace

struct Server::Impl {
    asio::io_context& io;
#ifdef _WIN32
    std::list<std::shared_ptr<PipeListener>> pipes;
#else
    std::list<std::shared_ptr<unix_proto::acceptor>> unixAcceptors;
#endif
    std::list<std::string> unixPaths;
    std::list<std::shared_ptr<asio::ip::tcp::acceptor>> tcpAcceptors;
};

Server::Server(asio::io_context& io) : impl_(std::make_unique<Impl>(Impl{io, {}, {}, {}})) {}
Server::~Server() { Close(true); }

#ifdef _WIN32
bool ChmodSocket(const std::string&, unsigned) { return false; }

base::Error Server::ListenLocal(const std::string& name, unsigned, const std::string& group, Handler handler) {
    if (!group.empty()) return base::New("--group is not supported on Windows: the pipe is open to this user");
    auto first = NewPipeInstance(name, true);
    if (!first) return first.error();
    auto l = std::make_shared<PipeListener>();
    l->name = name;
    l->listening = std::make_shared<Pipe>(impl_->io, *first);
    impl_->pipes.push_back(l);
    asio::co_spawn(impl_->io, pipeLoop(l, std::move(handler)), asio::detached);
    return {};
}
#else
bool ChmodSocket(const std::string& path, unsigned mode) { return ::chmod(path.c_str(), mode) == 0; }

base::Error Server::ListenLocal(const std::string& path, unsigned mode, const std::string& group, Handler handler) {
    return ListenUnix(path, mode, group, std::move(handler));
}

base::Error Server::ListenUnix(const std::string& path, unsigned mode, const std::string& group, Handler handler) {
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return base::Errorf("socket path too long: {}", path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return base::Errorf("{} exists and is not a socket", path);
        if (answers(path)) return base::Errorf("another service is already listening at {}", path);
        ::unlink(path.c_str());
    }
    gid_t gid = static_cast<gid_t>(-1);
    if (!group.empty()) {
        struct group* g = ::getgrnam(group.c_str());
        if (!g) return base::Errorf("unknown group {}", group);
        gid = g->gr_gid;
    }
    auto acc = std::make_shared<unix_proto::acceptor>(impl_->io);
    boost::system::error_code ec;
    acc->open(unix_proto(), ec);
    // The socket file is created owner-only and only then opened up, so there is no moment when it is wider.
    mode_t old = ::umask(0177);
    if (!ec) acc->bind(unix_proto::endpoint(path), ec);
    ::umask(old);
    if (!ec) acc->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return base::Errorf("listen on {}: {}", path, ec.message());
    if (gid != static_cast<gid_t>(-1) && ::chown(path.c_str(), static_cast<uid_t>(-1), gid) != 0) {
        return base::Errorf("give {} to group {}: {}", path, group, std::strerror(errno));
    }
    if (!ChmodSocket(path, mode)) return base::Errorf("chmod {}: {}", path, std::strerror(errno));
    impl_->unixAcceptors.push_back(acc);
    impl_->unixPaths.push_back(path);
    asio::co_spawn(impl_->io, acceptLoop(acc, std::move(handler), Admits(), kMaxLocalConnections), asio::detached);
    return {};
}
#endif

base::Result<int> Server::ListenTCP(const std::string& hostPort, Handler handler, Admits admits) {
    auto colon = hostPort.rfind(':');
    if (colon == std::string::npos) return base::Errorf("invalid TCP address {}: want HOST:PORT", hostPort);
    std::string host = hostPort.substr(0, colon), port = hostPort.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (host.empty() || host == "localhost") host = "127.0.0.1";
    boost::system::error_code ec;
    auto addr = asio::ip::make_address(host, ec);
    if (ec) return base::Errorf("invalid TCP address {}: {}", hostPort, ec.message());
    int portNum = 0;
    try {
        portNum = std::stoi(port);
    } catch (...) {
        return base::Errorf("invalid TCP port in {}", hostPort);
    }
    if (portNum < 0 || portNum > 65535) return base::Errorf("invalid TCP port in {}", hostPort);
    auto acc = std::make_shared<asio::ip::tcp::acceptor>(impl_->io);
    asio::ip::tcp::endpoint ep(addr, static_cast<unsigned short>(portNum));
    acc->open(ep.protocol(), ec);
    if (!ec) acc->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc->bind(ep, ec);
    if (!ec) acc->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return base::Errorf("listen on {}: {}", hostPort, ec.message());
    int bound = acc->local_endpoint().port();
    impl_->tcpAcceptors.push_back(acc);
    asio::co_spawn(impl_->io, acceptLoop(acc, std::move(handler), std::move(admits), kMaxTCPConnections),
                   asio::detached);
    return bound;
}

void Server::Close(bool keepFiles) {
    boost::system::error_code ec;
#ifdef _WIN32
    (void)keepFiles;  // a pipe goes away with its last instance
    for (auto& l : impl_->pipes) {
        l->closed = true;
        l->listening->close(ec);
    }
    impl_->pipes.clear();
#else
    for (auto& a : impl_->unixAcceptors) a->close(ec);
    if (!keepFiles) {
        for (auto& p : impl_->unixPaths) ::unlink(p.c_str());
    }
    impl_->unixAcceptors.clear();
#endif
    for (auto& a : impl_->tcpAcceptors) a->close(ec);
    impl_->tcpAcceptors.clear();
    impl_->unixPaths.clear();
}

}  // namespace korvane::sim
