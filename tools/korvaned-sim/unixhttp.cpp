#include "unixhttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvane::sim {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

base::Error dial(const std::string& path, Fd& fd) {
    if (fd.get() < 0) return base::Errorf("dial {}: {}", path, std::strerror(errno));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) return base::Errorf("dial {}: path too long", path);
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        return base::Errorf("dial {}: {}", path, std::strerror(errno));
    }
    return {};
}

std::string dechunk(std::string_view s) {
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t eol = s.find("\r\n", pos);
        if (eol == std::string_view::npos) break;
        size_t n = std::strtoul(std::string(s.substr(pos, eol - pos)).c_str(), nullptr, 16);
        if (n == 0) break;
        out.append(s.substr(eol + 2, n));
        pos = eol + 2 + n + 2;
    }
    return out;
}

}  // namespace

bool UnixAnswers(const std::string& socketPath) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return !dial(socketPath, fd);
}

namespace {

base::Result<HttpResult> exchange(Fd& fd, std::string_view method, std::string_view path, std::string_view body,
                                  std::chrono::milliseconds timeout, const std::vector<std::string>& headers) {
    std::string req = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: korvaned\r\nConnection: close\r\n";
    for (const auto& h : headers) req += h + "\r\n";
    if (!body.empty() || method == "POST" || method == "PATCH") {
        req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    req += "\r\n";
    req += body;

    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto wait = [&](short events) -> base::Error {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return base::Errorf("{} {}: timed out", method, path);
        pollfd p{fd.get(), events, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n == 0) return base::Errorf("{} {}: timed out", method, path);
        if (n < 0 && errno != EINTR) return base::Errorf("{} {}: {}", method, path, std::strerror(errno));
        return {};
    };
    size_t sent = 0;
    while (sent < req.size()) {
        if (auto err = wait(POLLOUT)) return err;
        ssize_t n = ::send(fd.get(), req.data() + sent, req.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // A server that refuses the request may answer and close before reading all of it: read its answer.
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) break;
        if (n < 0) return base::Errorf("{} {}: {}", method, path, std::strerror(errno));
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    char buf[8192];
    for (;;) {
        if (auto err = wait(POLLIN)) return err;
        ssize_t n = ::recv(fd.get(), buf, sizeof(buf), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) return base::Errorf("{} {}: {}", method, path, std::strerror(errno));
        if (n == 0) break;
        raw.append(buf, static_cast<size_t>(n));
    }
    HttpResult res;
    size_t headEnd = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.") || headEnd == std::string::npos || raw.size() < 12) {
        return base::Errorf("{} {}: the reply is not HTTP", method, path);
    }
    res.status = std::atoi(raw.c_str() + 9);
    std::string head = raw.substr(0, headEnd);
    std::string rest = raw.substr(headEnd + 4);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    res.body = head.find("transfer-encoding: chunked") != std::string::npos ? dechunk(rest) : rest;
    return res;
}

}  // namespace

base::Result<HttpResult> UnixRequest(const std::string& socketPath, std::string_view method, std::string_view path,
                                     std::string_view body, std::chrono::milliseconds timeout,
                                     const std::vector<std::string>& headers) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (auto err = dial(socketPath, fd)) return err;
    return exchange(fd, method, path, body, timeout, headers);
}

base::Result<HttpResult> TCPRequest(const std::string& hostPort, std::string_view method, std::string_view path,
                                    std::string_view body, std::chrono::milliseconds timeout,
                                    const std::vector<std::string>& headers) {
    auto colon = hostPort.rfind(':');
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (colon == std::string::npos || ::inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &addr.sin_addr) != 1) {
        return base::Errorf("dial {}: want IPV4:PORT", hostPort);
    }
    addr.sin_port = htons(static_cast<uint16_t>(std::atoi(hostPort.c_str() + colon + 1)));
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0 || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        return base::Errorf("dial {}: {}", hostPort, std::strerror(errno));
    }
    return exchange(fd, method, path, body, timeout, headers);
}

}  // namespace korvane::sim
