/*
 * POSIX helpers for the discovery tests: a mkdtemp directory removed recursively, a unix socket
 * bound at a path and optionally listening, and a loopback TCP listener with a zero backlog whose
 * queue is filled by non-blocking connects until one stays pending.
 */
#include "discover/testing.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace korvane::discover::testing {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "discover-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
}

TempDir::~TempDir() { std::filesystem::remove_all(path); }

UnixSocket::UnixSocket(const std::string& path, bool listening) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // Copies one byte less than sun_path holds, so the last byte of the zeroed struct stays a
    // terminator.
    std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) std::abort();
    // Nothing ever calls accept, so connects queue up to the backlog of 64 and then succeed from
    // the client's side.
    if (listening && ::listen(fd, 64) != 0) std::abort();
}

UnixSocket::~UnixSocket() { ::close(fd); }

StuckTCP::StuckTCP() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listener, 0);
    socklen_t len = sizeof sa;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    // Fill the queue until a connect no longer completes at once.
    for (int i = 0; i < 16 && !stuck; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        fillers.push_back(fd);
        // A connect that completes at once fills a queue slot and the loop tries another; up to 16
        // attempts are made.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        // No writability within 100 ms means the handshake is stalled, which is the state Pending
        // counts.
        stuck = ::poll(&p, 1, 100) == 0;
    }
}

StuckTCP::~StuckTCP() {
    // Fillers stay open until destruction, so the queue stays full for the whole test.
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

}  // namespace korvane::discover::testing
