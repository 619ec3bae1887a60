/*
 * Runs the scripted test server on POSIX sockets. A factory binds a listener, either a Unix socket
 * in a fresh temporary directory or loopback TCP on a port the kernel picks, and the constructor
 * starts an accept thread. That thread gives each accepted connection its own thread running
 * serve. serve cuts requests out of the byte stream by the blank line after the headers and by
 * Content-Length, records each one under mu_, and hands it to the script with a ScriptReply that
 * writes straight to the socket. Stop wakes scripts through cv_ and the accept loop through the
 * wake pipe, shuts down open connections, joins every thread and removes the socket file and its
 * directory.
 */
#include "ipc/testing/script_server.h"

#include "base/ascii.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace korvane::ipc::testing {
namespace {

// Any status not in this table still gets a valid status line, with the phrase "Status".
std::string_view reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 404: return "Not Found";
        case 409: return "Conflict";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        default: return "Status";
    }
}

// Reads more bytes into buf; false when the client has gone or the connection was shut down.
bool readMore(int fd, std::string& buf) {
    // One recv appends at most 16 KiB, which may be only part of a request; serve calls again
    // until it has enough.
    char tmp[16 * 1024];
    ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
    // Zero is an orderly close by the peer, and it is also what a blocked recv returns after Stop
    // shuts the socket down.
    if (n <= 0) return false;
    buf.append(tmp, static_cast<size_t>(n));
    return true;
}

// Parses the request line and headers of buf[0, end).
ScriptRequest parseHead(std::string_view head) {
    ScriptRequest r;
    auto eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    // The method ends at the first space and the target at the last, so "GET /v1/status HTTP/1.1"
    // gives target "/v1/status".
    auto sp1 = line.find(' '), sp2 = line.rfind(' ');
    r.method = line.substr(0, sp1);
    r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // The head is cut before its blank line, so the last header has no CRLF; eol becomes npos
    // there and the loop ends after that line.
    while (eol != std::string_view::npos) {
        head.remove_prefix(eol + 2);
        eol = head.find("\r\n");
        std::string_view h = head.substr(0, eol);
        auto colon = h.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // Names are lowercased so lookups ignore case; a repeated header keeps its last value.
        r.headers[base::AsciiLower(h.substr(0, colon))] = value;
    }
    return r;
}

// errno has to be read right after the failing call, before anything else can change it.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

}  // namespace

std::string ScriptRequest::Header(const std::string& name) const {
    auto it = headers.find(base::AsciiLower(name));
    return it == headers.end() ? std::string() : it->second;
}

void ScriptReply::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would kill the test process; the loop finishes partial sends.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void ScriptReply::Reply(int status, std::string_view body, std::string_view contentType) {
    Send(fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n\r\n{}", status, reason(status),
                     contentType, body.size(), body));
}

void ScriptReply::StartChunked(int status, std::string_view contentType) {
    Send(fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nTransfer-Encoding: chunked\r\n\r\n", status,
                     reason(status), contentType));
}

void ScriptReply::Chunk(std::string_view piece) {
    // An empty piece is skipped because a zero-size chunk would end the body; the size is hex, so
    // 26 bytes is written as "1a".
    if (!piece.empty()) Send(fmt::format("{:x}\r\n{}\r\n", piece.size(), piece));
}

void ScriptReply::EndChunks() { Send("0\r\n\r\n"); }

bool ScriptReply::Sleep(std::chrono::milliseconds d) {
    std::unique_lock lock(server_.mu_);
    // wait_for returns the predicate, so the negation is true only when the full duration passed
    // without Stop.
    return !server_.cv_.wait_for(lock, d, [&] { return server_.stopping(); });
}

bool ScriptReply::WaitClientGone(std::chrono::milliseconds d) {
    auto until = std::chrono::steady_clock::now() + d;
    while (!server_.stopping() && std::chrono::steady_clock::now() < until) {
        pollfd p{fd_, POLLIN, 0};
        // Polling in 10 ms slices rechecks stopping and the deadline.
        if (::poll(&p, 1, 10) > 0) {
            char c;
            // MSG_PEEK reports EOF or an error without taking bytes that serve will read as the
            // next request.
            if (::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return true;
            // Pending data would make poll return at once forever; the sleep keeps the loop from
            // spinning.
            if (!Sleep(std::chrono::milliseconds(10))) return false;  // the client sent more; keep waiting
        }
    }
    return false;
}

std::unique_ptr<ScriptServer> ScriptServer::Unix(Script script) {
    char tmpl[] = "/tmp/korvane-ipc-XXXXXX";
    if (!::mkdtemp(tmpl)) fail("mkdtemp");
    std::string dir = tmpl;
    ::chmod(dir.c_str(), 0755);  // other users may reach the socket; its own mode decides
    std::string path = dir + "/korvaned.sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf cuts the path to the size of sun_path.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("bind " + path);
    if (::listen(fd, 64) != 0) fail("listen");
    return std::unique_ptr<ScriptServer>(
        new ScriptServer(std::move(script), fd, ipc::Endpoint{"unix", path}, path, dir));
}

std::unique_ptr<ScriptServer> ScriptServer::TCP(Script script) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0, so bind takes a free port, which getsockname then reads back.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("bind");
    if (::listen(fd, 64) != 0) fail("listen");
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string where = fmt::format("127.0.0.1:{}", ntohs(addr.sin_port));
    return std::unique_ptr<ScriptServer>(new ScriptServer(std::move(script), fd, ipc::Endpoint{"tcp", where}, "", ""));
}

ScriptServer::ScriptServer(Script script, int listener, ipc::Endpoint endpoint, std::string path, std::string dir)
    : script_(std::move(script)), listener_(listener), endpoint_(std::move(endpoint)), path_(std::move(path)),
      dir_(std::move(dir)) {
    // The pipe must exist before the accept thread starts polling its read end.
    if (::pipe2(wake_, O_CLOEXEC) != 0) fail("pipe");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptServer::~ScriptServer() { Stop(); }

void ScriptServer::Stop() {
    // Only the first call proceeds, so the destructor after an explicit Stop does nothing.
    if (stopping_.exchange(true)) return;
    {
        std::lock_guard lock(mu_);
        // Notifying under mu_ means a script between checking stopping and waiting cannot miss the
        // wakeup.
        cv_.notify_all();
    }
    (void)!::write(wake_[1], "x", 1);
    // The acceptor is joined before threads_ is swapped, so no thread can be added afterwards and
    // escape the join.
    acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mu_);
        // shutdown rather than close: serve still owns each fd and closes it itself, and shutdown
        // makes its blocked recv return.
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        threads.swap(threads_);
    }
    // The joins run without mu_, which each serve thread takes as it finishes.
    for (auto& t : threads) t.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    // The socket file goes first because rmdir only removes an empty directory.
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!dir_.empty()) ::rmdir(dir_.c_str());
}

std::vector<ScriptRequest> ScriptServer::Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
}

void ScriptServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The poll waits without a timeout; EINTR goes round again, and any other failure ends the
        // loop.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (stopping() || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Pre-increment numbers connections from 1.
        int number = ++accepted_;
        std::lock_guard lock(mu_);
        open_.push_back(fd);
        threads_.emplace_back([this, fd, number] { serve(fd, number); });
    }
}

void ScriptServer::serve(int fd, int number) {
    std::string buf;
    for (bool more = true; more && !stopping();) {
        size_t end;
        // Bytes left over from an earlier request stay in buf and are used before reading more.
        while ((end = buf.find("\r\n\r\n")) == std::string::npos && (more = readMore(fd, buf))) {
        }
        if (!more) break;
        ScriptRequest req = parseHead(std::string_view(buf).substr(0, end));
        req.connection = number;
        buf.erase(0, end + 4);
        // A missing or non-numeric Content-Length gives 0, so the request has no body.
        size_t length = std::strtoul(req.Header("content-length").c_str(), nullptr, 10);
        while (buf.size() < length && (more = readMore(fd, buf))) {
        }
        if (!more) break;
        req.body = buf.substr(0, length);
        buf.erase(0, length);
        {
            std::lock_guard lock(mu_);
            // The request is recorded before the script runs, so a test sees it even while the
            // script blocks.
            requests_.push_back(req);
        }
        ScriptReply reply(fd, *this);
        script_(req, reply);
        more = !reply.closing();
    }
    std::lock_guard lock(mu_);
    // The fd leaves open_ before it is closed, so Stop never shuts down a number the system may
    // already have reused; the notify wakes WaitIdle.
    std::erase(open_, fd);
    ::close(fd);
    cv_.notify_all();
}

bool ScriptServer::WaitIdle(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return open_.empty(); });
}

}  // namespace korvane::ipc::testing
