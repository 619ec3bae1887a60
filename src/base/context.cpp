#include "base/context.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace korvane::base {

const Error Canceled = Sentinel("context canceled");
const Error DeadlineExceeded = Sentinel("context deadline exceeded");

namespace detail {

struct ContextState : std::enable_shared_from_this<ContextState> {
    std::mutex mu;
    std::condition_variable cv;
    Error err;
    Error cause;
    std::optional<Clock::time_point> deadline;
    std::map<unsigned long long, std::function<void()>> callbacks;
    unsigned long long nextID = 1;
    unsigned long long running = 0;  // id of the callback being run by the cancelling thread
    std::thread::id runner;
    unsigned long long timerID = 0;
    CancelRegistration parent;  // our registration on the parent context

    void Cancel(Error e, Error c);
};

namespace {

// One thread fires every deadline of the process, sleeping until the earliest one.
class Timers {
public:
    static Timers& Get() {
        static Timers timers;
        return timers;
    }

    unsigned long long Add(Clock::time_point at, std::weak_ptr<ContextState> s) {
        std::lock_guard lock(mu_);
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token st) { Loop(st); });
        unsigned long long id = ++next_;
        entries_.emplace(Key{at, id}, std::move(s));
        cv_.notify_all();
        return id;
    }

    void Remove(Clock::time_point at, unsigned long long id) {
        std::lock_guard lock(mu_);
        entries_.erase(Key{at, id});
    }

    ~Timers() {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
    }

private:
    using Key = std::pair<Clock::time_point, unsigned long long>;

    void Loop(std::stop_token st) {
        std::unique_lock lock(mu_);
        while (!st.stop_requested() && !stopping_) {
            if (entries_.empty()) {
                cv_.wait(lock);
                continue;
            }
            auto first = entries_.begin();
            const Clock::time_point at = first->first.first;  // a copy: the entry may go while we wait
            if (Clock::now() < at) {
                cv_.wait_until(lock, at);
                continue;
            }
            auto state = first->second.lock();
            entries_.erase(first);
            lock.unlock();
            if (state) state->Cancel(DeadlineExceeded, DeadlineExceeded);
            lock.lock();
        }
    }

    std::mutex mu_;
    std::condition_variable cv_;
    std::map<Key, std::weak_ptr<ContextState>> entries_;
    unsigned long long next_ = 0;
    bool stopping_ = false;
    std::jthread thread_;
};

}  // namespace

void ContextState::Cancel(Error e, Error c) {
    std::unique_lock lock(mu);
    if (err) return;
    err = std::move(e);
    cause = c ? std::move(c) : err;
    runner = std::this_thread::get_id();
    cv.notify_all();
    // Run the callbacks one by one, re-checking each, so that a registration released meanwhile is skipped.
    while (!callbacks.empty()) {
        auto it = callbacks.begin();
        auto fn = std::move(it->second);
        running = it->first;
        callbacks.erase(it);
        lock.unlock();
        fn();
        lock.lock();
        running = 0;
        cv.notify_all();
    }
    auto timer = std::exchange(timerID, 0);
    auto at = deadline;
    CancelRegistration toParent = std::move(parent);
    lock.unlock();
    if (timer) Timers::Get().Remove(*at, timer);
    // toParent is released here, outside our lock.
}

}  // namespace detail

using detail::ContextState;

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& o) noexcept {
    if (this != &o) {
        Release();
        state_ = std::move(o.state_);
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void CancelRegistration::Release() {
    if (!state_) return;
    auto s = std::move(state_);
    std::unique_lock lock(s->mu);
    if (s->callbacks.erase(id_) == 0) {
        // Already taken by a cancelling thread: wait until it has run, unless we are that thread.
        s->cv.wait(lock, [&] { return s->running != id_ || s->runner == std::this_thread::get_id(); });
    }
    id_ = 0;
}

Context::Context() : s_(std::make_shared<ContextState>()) {}

Error Context::Err() const {
    std::lock_guard lock(s_->mu);
    return s_->err;
}

Error Context::Cause() const {
    std::lock_guard lock(s_->mu);
    return s_->cause;
}

std::optional<Clock::time_point> Context::Deadline() const {
    std::lock_guard lock(s_->mu);
    return s_->deadline;
}

Error Context::Sleep(Clock::duration d) const { return WaitUntil(Clock::now() + d); }

Error Context::WaitUntil(Clock::time_point t) const {
    std::unique_lock lock(s_->mu);
    s_->cv.wait_until(lock, t, [&] { return static_cast<bool>(s_->err); });
    return s_->err;
}

void Context::Wait() const {
    std::unique_lock lock(s_->mu);
    s_->cv.wait(lock, [&] { return static_cast<bool>(s_->err); });
}

CancelRegistration Context::OnCancel(std::function<void()> fn) const {
    std::unique_lock lock(s_->mu);
    if (s_->err) {
        lock.unlock();
        fn();
        return {};
    }
    auto id = s_->nextID++;
    s_->callbacks.emplace(id, std::move(fn));
    return CancelRegistration(s_, id);
}

namespace {

// A child of parent, cancelled with the parent's error and cause when the parent ends.
std::shared_ptr<ContextState> newChild(const Context& parent, std::optional<Clock::time_point> deadline) {
    auto child = std::make_shared<ContextState>();
    auto inherited = parent.Deadline();
    // A deadline no earlier than the parent's is the parent's to enforce: the child then ends with it,
    // never before it.
    if (inherited && (!deadline || *inherited <= *deadline)) {
        child->deadline = inherited;
        deadline.reset();
    } else {
        child->deadline = deadline;
    }
    std::weak_ptr<ContextState> weak = child;
    // Weak on both sides: a parent never holds its children alive, nor itself through their callbacks.
    std::weak_ptr<ContextState> weakParent = parent.State();
    auto reg = parent.OnCancel([weak, weakParent] {
        auto c = weak.lock();
        auto p = weakParent.lock();
        if (!c || !p) return;
        Error err, cause;
        {
            std::lock_guard lock(p->mu);
            err = p->err;
            cause = p->cause;
        }
        c->Cancel(err, cause);
    });
    {
        std::lock_guard lock(child->mu);
        if (!child->err) child->parent = std::move(reg);
    }
    if (deadline && !child->err) {
        if (*deadline <= Clock::now()) {
            child->Cancel(DeadlineExceeded, DeadlineExceeded);
        } else {
            auto id = detail::Timers::Get().Add(*deadline, weak);
            std::lock_guard lock(child->mu);
            child->timerID = id;
        }
    }
    return child;
}

CancelFunc cancelOf(const std::shared_ptr<ContextState>& s) {
    std::weak_ptr<ContextState> weak = s;
    return [weak] {
        if (auto c = weak.lock()) c->Cancel(Canceled, Canceled);
    };
}

}  // namespace

Context Background() { return Context(); }

std::pair<Context, CancelFunc> WithCancel(const Context& parent) {
    auto s = newChild(parent, std::nullopt);
    return {Context(s), cancelOf(s)};
}

std::pair<Context, CancelCauseFunc> WithCancelCause(const Context& parent) {
    auto s = newChild(parent, std::nullopt);
    std::weak_ptr<ContextState> weak = s;
    return {Context(s), [weak](Error cause) {
                if (auto c = weak.lock()) c->Cancel(Canceled, std::move(cause));
            }};
}

std::pair<Context, CancelFunc> WithDeadline(const Context& parent, Clock::time_point deadline) {
    auto s = newChild(parent, deadline);
    return {Context(s), cancelOf(s)};
}

std::pair<Context, CancelFunc> WithTimeout(const Context& parent, Clock::duration timeout) {
    return WithDeadline(parent, Clock::now() + timeout);
}

}  // namespace korvane::base
