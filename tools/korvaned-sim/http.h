// The simulator's view of one HTTP exchange, free of any HTTP library: the listeners (server.cpp) turn wire
// requests into Request values and write Reply values back.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane::sim {

class Subscriber;

struct Request {
    std::string method;       // "GET", "POST", …
    std::string path;         // the target without its query
    std::string query;        // after "?", without it
    std::string contentType;
    std::string token;        // the "X-Korvane-Token" header
    std::string body;
    bool viaTCP = false;      // arrived on the TCP listener, where the token is required
};

struct Reply {
    Reply(int status = 200, std::string contentType = "application/json", std::string body = {},
          std::shared_ptr<Subscriber> events = nullptr)
        : status(status), contentType(std::move(contentType)), body(std::move(body)), events(std::move(events)) {}

    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // Set for an event stream: the listener answers 200 and then writes this subscriber's lines until it
    // is closed or the peer goes away.
    std::shared_ptr<Subscriber> events;
    // Faults: the listener writes the status line, the headers and only the first `cut` bytes of the body,
    // then drops the connection; with `crash` the whole process ends there instead.
    std::optional<size_t> cut;
    bool crash = false;
};

using Handler = std::function<boost::asio::awaitable<Reply>(Request)>;

}  // namespace korvane::sim
