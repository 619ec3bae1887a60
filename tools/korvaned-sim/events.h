// The event stream's fan-out: every open stream is a Subscriber with its own queue of lines; the hub puts
// each published event on every queue and wakes the writers. Everything runs on the simulator's one
// io_context thread, so nothing here needs a lock.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::sim {

class EventHub;

// Lines waiting for one stream's writer. A stream whose reader falls this far behind is dropped rather
// than kept growing: a reader accepts lines of up to 1 MiB, so twice that is never reached by one that
// reads.
inline constexpr size_t kMaxQueued = 2u << 20;

class Subscriber {
public:
    explicit Subscriber(boost::asio::any_io_executor ex, EventHub& hub) : wake(ex), hub(hub) {}

    std::deque<std::string> lines;  // complete lines, each ending in "\n"
    size_t queued = 0;              // their bytes
    bool closed = false;            // end the stream after the queued lines
    bool reset = false;             // end it at once, without the closing chunk (a broken connection)
    boost::asio::steady_timer wake; // cancelled to wake the writer
    std::function<void()> abort;    // breaks the connection off, even in the middle of a write
    EventHub& hub;

    // Queues a line; past kMaxQueued the stream is dropped (reset, queue emptied, connection aborted).
    void Push(std::string line);
    // Every queued line, in order, as one text.
    std::string TakeAll();
};

class EventHub {
public:
    EventHub(boost::asio::any_io_executor ex, std::chrono::milliseconds keepAlive) : ex_(ex), keepAlive_(keepAlive) {}

    // A new stream; `hello` is its first line.
    std::shared_ptr<Subscriber> Subscribe(std::string hello);

    // Sends an event of `type` carrying the JSON text `data` (empty: no "data" key) to every open stream.
    void Publish(std::string_view type, std::string data);
    // Sends a line exactly as given ("\n" is added) to every open stream.
    void PublishLine(std::string line);
    // Ends every open stream: cleanly, or with `reset` by dropping the connection.
    void EndAll(bool reset);

    // While stalled, writers send nothing at all (no events, no keep-alive comments); lines queue up and
    // go out once the stall is lifted.
    void SetStalled(bool on);
    bool Stalled() const { return stalled_; }
    std::chrono::milliseconds KeepAlive() const { return keepAlive_; }
    size_t Open();

    // The "data: " line of one event, with its newline.
    static std::string EventLine(std::string_view type, std::string data);

private:
    template <class F>
    void each(F&& f);

    boost::asio::any_io_executor ex_;
    std::chrono::milliseconds keepAlive_;
    bool stalled_ = false;
    std::vector<std::weak_ptr<Subscriber>> subs_;
};

}  // namespace korvane::sim
