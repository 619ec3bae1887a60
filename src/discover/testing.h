// Sockets in a temporary directory for discovery tests (testing_posix.cpp).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::discover::testing {

// A private temporary directory, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    std::string operator/(std::string_view name) const { return (path / name).string(); }
};

// A unix socket bound at `path`: listening (connections are queued, never accepted) or, with listen false,
// bound only, so connects are refused.
struct UnixSocket {
    int fd = -1;
    explicit UnixSocket(const std::string& path, bool listening = true);
    ~UnixSocket();
};

// A TCP listener on 127.0.0.1 whose accept queue is full, so one more connect stays pending until its
// caller gives up. Valid only when ok(); loopback stacks that still complete the handshake leave it not ok.
struct StuckTCP {
    int listener = -1;
    int port = 0;
    std::vector<int> fillers;
    bool stuck = false;

    StuckTCP();
    ~StuckTCP();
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
