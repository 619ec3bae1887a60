/*
 * Dials a Unix or TCP address with a non-blocking socket and waits in poll for the connect to
 * finish. An eventfd, written by a context cancel callback, wakes that wait. System failures carry
 * their errno in a connectError, which connectDenied reads back; a context that ended is reported
 * by wrapping its own error. Fd closes the socket on each return path.
 */
#include "discover/connect.h"

#include "base/gofmt.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace korvane::discover {

namespace {

// A failed connect and the system's error number behind it.
struct connectError {
    std::string text;
    // Stays zero for failures that came from no system call, such as a missing port or a failed
    // lookup.
    int errnum = 0;
    std::string Text() const { return text; }
};

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

base::Error sysFailure(std::string_view net, std::string_view addr, const char* step, int errnum) {
    return base::Make(connectError{fmt::format("dial {} {}: {}: {}", net, addr, step, std::strerror(errnum)), errnum});
}

// Waits until the non-blocking connect on `sock` completes or ctx ends; returns the connect's error number,
// or -1 when ctx ended first.
int awaitConnect(const base::Context& ctx, int sock) {
    // The eventfd is the second poll target, so a write to it from the cancel callback ends the
    // wait.
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.fd < 0) return errno;
    // Declared after `wake`, so `reg` is destroyed before the eventfd is closed.
    auto reg = ctx.OnCancel([fd = wake.fd] {
        uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
    });
    for (;;) {
        // Checked before each poll, so a context that has already ended returns -1 without
        // blocking.
        if (ctx.Done()) return -1;
        pollfd p[2] = {{sock, POLLOUT, 0}, {wake.fd, POLLIN, 0}};
        // No timeout is set: only socket readiness, the eventfd or an error ends the wait, and
        // EINTR polls again.
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        // Cancellation takes precedence even when the socket became ready in the same poll.
        if (p[1].revents) return -1;
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the connect's outcome: 0 on success, otherwise its errno, such as
        // ECONNREFUSED.
        if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
        return err;
    }
}

// Connects `sock` to one address; an empty error on success.
base::Error connectTo(const base::Context& ctx, std::string_view net, std::string_view addr, int sock,
                      const sockaddr* sa, socklen_t salen) {
    if (::connect(sock, sa, salen) == 0) return {};
    // EINPROGRESS means the non-blocking connect has started, and after EINTR it goes on in the
    // background, so both cases wait for completion.
    if (errno != EINPROGRESS && errno != EINTR) return sysFailure(net, addr, "connect", errno);
    int err = awaitConnect(ctx, sock);
    if (err < 0) {
        base::Error cause = ctx.Err();
        return base::Wrap(cause, "dial {} {}: {}", net, addr, cause);
    }
    return err == 0 ? base::Error() : sysFailure(net, addr, "connect", err);
}

base::Error dialUnix(const base::Context& ctx, std::string_view path) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // sun_path must keep room for the terminating zero left by the zeroed sa, so a path of its
    // full size is refused as ENAMETOOLONG.
    if (path.size() >= sizeof sa.sun_path) return sysFailure("unix", path, "connect", ENAMETOOLONG);
    std::memcpy(sa.sun_path, path.data(), path.size());
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.fd < 0) return sysFailure("unix", path, "socket", errno);
    return connectTo(ctx, "unix", path, sock.fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

base::Error dialTCP(const base::Context& ctx, std::string_view addr) {
    auto colon = addr.rfind(':');
    if (colon == std::string_view::npos) {
        return base::Make(connectError{fmt::format("dial tcp {}: address {}: missing port in address", addr, addr)});
    }
    std::string host(addr.substr(0, colon)), port(addr.substr(colon + 1));
    // rfind took the last colon, so "[::1]:80" gives host "[::1]", whose brackets are stripped for
    // getaddrinfo.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // The port must be numeric; service names are not looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    // An empty host passes null, which without AI_PASSIVE makes getaddrinfo return loopback
    // addresses.
    if (int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list); rc != 0) {
        return base::Make(connectError{fmt::format("dial tcp {}: lookup {}: {}", addr, host, ::gai_strerror(rc))});
    }
    base::Error last = base::Make(connectError{fmt::format("dial tcp {}: no suitable address", addr)});
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        Fd sock(::socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (sock.fd < 0) {
            last = sysFailure("tcp", addr, "socket", errno);
            continue;
        }
        last = connectTo(ctx, "tcp", addr, sock.fd, ai->ai_addr, ai->ai_addrlen);
        // Addresses are tried in order, keeping the last error. A context that ended stops the
        // loop, since every later try would fail on it too.
        if (!last || ctx.Done()) break;
    }
    ::freeaddrinfo(list);
    return last;
}

}  // namespace

base::Error connectOnce(const base::Context& ctx, std::string_view scheme, std::string_view addr) {
    // A context that has already ended fails before any socket is made.
    if (base::Error err = ctx.Err()) return err;
    if (scheme == "unix") return dialUnix(ctx, addr);
    if (scheme == "tcp") return dialTCP(ctx, addr);
    if (scheme == "npipe") return base::New("named pipes are not supported on this platform; use unix:");
    return base::Errorf("unsupported endpoint scheme {}", base::Quote(scheme));
}

bool connectDenied(const base::Error& err) {
    const connectError* e = base::As<connectError>(err);
    return e && (e->errnum == EACCES || e->errnum == EPERM);
}

}  // namespace korvane::discover
