// Sockets in a temporary directory for discovery tests.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::discover::testing {

// A private temporary directory, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "discover-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string operator/(std::string_view name) const { return (path / name).string(); }
};

// A unix socket bound at `path`: listening (connections are queued, never accepted) or, with listen false,
// bound only, so connects are refused.
struct UnixSocket {
    int fd = -1;
    explicit UnixSocket(const std::string& path, bool listening = true) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) std::abort();
        if (listening && ::listen(fd, 64) != 0) std::abort();
    }
    ~UnixSocket() { ::close(fd); }
};

// A TCP listener on 127.0.0.1 whose accept queue is full, so one more connect stays pending until its
// caller gives up. Valid only when ok(); loopback stacks that still complete the handshake leave it not ok.
struct StuckTCP {
    int listener = -1;
    int port = 0;
    std::vector<int> fillers;
    bool stuck = false;

    StuckTCP() {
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
            if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) continue;
            pollfd p{fd, POLLOUT, 0};
            stuck = ::poll(&p, 1, 100) == 0;
        }
    }
    ~StuckTCP() {
        for (int fd : fillers) ::close(fd);
        ::close(listener);
    }
    bool ok() const { return stuck; }
    std::string addr() const { return "127.0.0.1:" + std::to_string(port); }

    // How many connects to it wait for their handshake right now: the SYN_SENT entries of /proc/net/tcp
    // whose remote end is this listener. One more than before a dial tells that the dial is under way.
    int Pending() const {
        std::ifstream in("/proc/net/tcp");
        std::string line;
        std::getline(in, line);  // the header
        char remote[32];
        std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
        int n = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, rem, state;
            fields >> slot >> local >> rem >> state;
            n += rem == remote && state == "02";
        }
        return n;
    }
};

}  // namespace korvane::discover::testing
