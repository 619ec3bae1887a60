/*
 * Keeps a per-stream queue of lines with a running byte count, which the hub fills and a writer
 * drains with TakeAll. The hub holds only weak pointers, so a stream leaves the hub once its last
 * owner drops it. Every call that changes what a writer should do cancels that subscriber's wake
 * timer to rouse it.
 */
#include "events.h"

#include "base/time.h"
#include "ipc/records.h"

#include <algorithm>

namespace korvane::sim {

void Subscriber::Push(std::string line) {
    // A dropped stream takes no more lines, so its queue stays empty.
    if (reset) return;
    queued += line.size();
    lines.push_back(std::move(line));
    // kMaxQueued is 2 MiB (2097152 bytes); a line that takes the total past it drops the stream.
    if (queued > kMaxQueued) {
        lines.clear();
        queued = 0;
        closed = reset = true;
        if (abort) abort();
    }
    wake.cancel();
}

std::string Subscriber::TakeAll() {
    std::string all;
    // The queue's byte count is exactly the length of the joined text.
    all.reserve(queued);
    for (auto& line : lines) all += line;
    lines.clear();
    queued = 0;
    return all;
}

std::shared_ptr<Subscriber> EventHub::Subscribe(std::string hello) {
    auto s = std::make_shared<Subscriber>(ex_, *this);
    // The hello is queued before the stream joins the hub, so it is always the first line.
    s->Push(std::move(hello));
    subs_.push_back(s);
    return s;
}

template <class F>
void EventHub::each(F&& f) {
    // Streams whose owners are gone are pruned here; closed ones stay but are skipped.
    std::erase_if(subs_, [](const std::weak_ptr<Subscriber>& w) { return w.expired(); });
    for (auto& w : subs_) {
        if (auto s = w.lock(); s && !s->closed) f(*s);
    }
}

std::string EventHub::EventLine(std::string_view type, std::string data) {
    ipc::Event e{std::string(type), base::Time::Now(), std::move(data)};
    return "data: " + ipc::Encode(e) + "\n";
}

void EventHub::Publish(std::string_view type, std::string data) {
    std::string line = EventLine(type, std::move(data));
    each([&](Subscriber& s) { s.Push(line); });
}

void EventHub::PublishLine(std::string line) {
    // The newline is added once and the same text is copied onto every queue.
    line += "\n";
    each([&](Subscriber& s) { s.Push(line); });
}

void EventHub::EndAll(bool reset) {
    each([&](Subscriber& s) {
        s.closed = true;
        s.reset = reset;
        s.wake.cancel();
    });
}

void EventHub::SetStalled(bool on) {
    stalled_ = on;
    each([](Subscriber& s) { s.wake.cancel(); });
}

size_t EventHub::Open() {
    size_t n = 0;
    each([&](Subscriber&) { ++n; });
    return n;
}

}  // namespace korvane::sim
