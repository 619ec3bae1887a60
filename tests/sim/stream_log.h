// Follows a simulator's event stream on a thread of its own and records every event, so a test can wait
// for the one it expects.
#pragma once

#include "base/context.h"
#include "ipc/client.h"
#include "ipc/records.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane::simtest {

struct SeenEvent {
    std::string type;
    std::string data;
};

class StreamLog {
public:
    explicit StreamLog(const ipc::Client& client) {
        auto [ctx, cancel] = base::WithCancel(base::Background());
        cancel_ = cancel;
        thread_ = std::thread([this, client, ctx = ctx] {
            base::Error err = client.Events(ctx, [this](std::string_view type, const base::Time&, std::string_view data) {
                std::lock_guard lock(mu_);
                events_.push_back({std::string(type), std::string(data)});
                cv_.notify_all();
            });
            std::lock_guard lock(mu_);
            result_ = err;
            ended_ = true;
            cv_.notify_all();
        });
    }
    ~StreamLog() {
        cancel_();
        thread_.join();
    }

    // Waits until an event from index `from` on satisfies `pred`, up to `timeout`. `pred` runs under the
    // log's lock: it must not call back into the log.
    bool WaitFor(const std::function<bool(const SeenEvent&)>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                 size_t from = 0) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, timeout, [&] {
            for (size_t i = from; i < events_.size(); ++i) {
                if (pred(events_[i])) return true;
            }
            return false;
        });
    }
    bool WaitType(std::string_view type, std::chrono::milliseconds timeout = std::chrono::seconds(5), size_t from = 0) {
        return WaitFor([&](const SeenEvent& e) { return e.type == type; }, timeout, from);
    }
    // Waits for a "status" event in `state`.
    bool WaitState(std::string_view state, std::chrono::milliseconds timeout = std::chrono::seconds(5), size_t from = 0) {
        return WaitFor([&](const SeenEvent& e) {
            if (e.type != "status") return false;
            auto s = ipc::Decode<ipc::Status>(e.data);
            return s && s->State == state;
        }, timeout, from);
    }
    // How many events have arrived so far: a mark for waiting on what comes next.
    size_t Count() {
        std::lock_guard lock(mu_);
        return events_.size();
    }
    // Waits for the stream to end and answers Events' result.
    bool WaitEnd(base::Error* result, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, timeout, [&] { return ended_; })) return false;
        *result = result_;
        return true;
    }
    std::vector<SeenEvent> Events() {
        std::lock_guard lock(mu_);
        return events_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<SeenEvent> events_;
    base::Error result_;
    bool ended_ = false;
    base::CancelFunc cancel_;
    std::thread thread_;
};

}  // namespace korvane::simtest
