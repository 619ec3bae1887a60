// A small HTTP/1.1 server for tests: it listens on a real Unix-domain socket or TCP port and answers each
// request with a script the test supplies, so the client runs against real connections, byte for byte.
//
// Every connection is served on a thread of its own, request after request (kept alive) until the script
// closes it, the client goes away or the server stops. Destroying the server stops it: sleeping scripts
// wake up, connections are shut down and every thread is joined.
#pragma once

#include "ipc/endpoint.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvane::ipc::testing {

struct ScriptRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    int connection = 0;  // which accepted connection carried it, from 1

    bool Has(const std::string& header) const { return headers.contains(header); }
    std::string Header(const std::string& name) const;
};

// What a script writes back on the request's connection. Writes to a client that has gone are ignored.
class ScriptReply {
public:
    // Raw bytes, exactly as given.
    void Send(std::string_view bytes);
    // A complete reply with Content-Length.
    void Reply(int status, std::string_view body, std::string_view contentType = "application/json");
    // A reply with a chunked body; Chunk() sends each piece, EndChunks() the final empty chunk.
    void StartChunked(int status, std::string_view contentType = "application/json");
    void Chunk(std::string_view piece);
    void EndChunks();
    // Close the connection once the script returns.
    void Close() { close_ = true; }
    // Waits for `d`; false when the server is stopping (the script should return).
    bool Sleep(std::chrono::milliseconds d);
    // Waits until the client closes the connection (true) or `d` passes or the server stops (false).
    bool WaitClientGone(std::chrono::milliseconds d);

    ScriptReply(int fd, class ScriptServer& server) : fd_(fd), server_(server) {}
    bool closing() const { return close_; }

private:
    int fd_;
    ScriptServer& server_;
    bool close_ = false;
};

using Script = std::function<void(const ScriptRequest&, ScriptReply&)>;

class ScriptServer {
public:
    // A server on a socket "korvaned.sock" in a fresh temporary directory.
    static std::unique_ptr<ScriptServer> Unix(Script script);
    // A server on 127.0.0.1 and a free port.
    static std::unique_ptr<ScriptServer> TCP(Script script);
    ~ScriptServer();

    ipc::Endpoint Endpoint() const { return endpoint_; }
    // The socket's path (unix) and its directory, removed when the server stops.
    const std::string& Path() const { return path_; }
    const std::string& Dir() const { return dir_; }
    // Connections accepted so far.
    int Connections() const { return accepted_.load(); }
    // Every request received so far, in order.
    std::vector<ScriptRequest> Requests() const;
    // Waits until no connection is open (each one served has been closed), or `limit` passes; returns
    // whether none was.
    bool WaitIdle(std::chrono::milliseconds limit) const;

    // Stops accepting and serving; idempotent.
    void Stop();

private:
    friend class ScriptReply;
    ScriptServer(Script script, int listener, ipc::Endpoint endpoint, std::string path, std::string dir);
    void acceptLoop();
    void serve(int fd, int number);
    bool stopping() const { return stopping_.load(); }

    Script script_;
    int listener_;
    int wake_[2] = {-1, -1};  // a pipe that wakes the accept loop on Stop
    ipc::Endpoint endpoint_;
    std::string path_, dir_;
    std::atomic<int> accepted_{0};
    std::atomic<bool> stopping_{false};

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;  // wakes sleeping scripts on Stop, and WaitIdle when one closes
    std::vector<ScriptRequest> requests_;
    std::vector<int> open_;  // connections being served
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace korvane::ipc::testing
