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
    std::optional<SteadyClock::time_point> deadline;  // its own or an ancestor's, whichever is earlier
    std::map<unsigned long long, std::function<void()>> callbacks;
    unsigned long long nextID = 1;
    unsigned long long running = 0;  // id of the callback being run by the cancelling thread
    std::thread::id runner;
    unsigned long long timerID = 0;  // the deadline's entry in Timers, once something must run at it
    CancelRegistration parent;       // our registration on the parent context

    void Cancel(Error e, Error c);

    // The deadline is enforced lazily: a context whose deadline has passed reads as ended even before
    // anything has run its cancel. Only callbacks need a thread to wake at the deadline (AddCallback), so a
    // short-lived program that merely bounds its calls never starts one.
    bool expiredLocked() const { return !err && deadline && SteadyClock::now() >= *deadline; }
    Error errLocked() const { return expiredLocked() ? DeadlineExceeded : err; }
    Error causeLocked() const { return expiredLocked() ? DeadlineExceeded : cause; }
    CancelRegistration AddCallback(std::function<void()> fn, bool arm);
};

namespace {

// One thread fires every deadline of the process, sleeping until the earliest one.
class Timers {
public:
    static Timers& Get() {
        static Timers timers;
        return timers;
    }

    unsigned long long Add(SteadyClock::time_point at, std::weak_ptr<ContextState> s) {
        std::lock_guard lock(mu_);
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token st) { Loop(st); });
        unsigned long long id = ++next_;
        entries_.emplace(Key{at, id}, std::move(s));
        cv_.notify_all();
        return id;
    }

    void Remove(SteadyClock::time_point at, unsigned long long id) {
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
    using Key = std::pair<SteadyClock::time_point, unsigned long long>;

    void Loop(std::stop_token st) {
        std::unique_lock lock(mu_);
        while (!st.stop_requested() && !stopping_) {
            if (entries_.empty()) {
                cv_.wait(lock);
                continue;
            }
            auto first = entries_.begin();
            const SteadyClock::time_point at = first->first.first;  // a copy: the entry may go while we wait
            if (SteadyClock::now() < at) {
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
    if (expiredLocked()) {
        // It already reads as past its deadline: that ending stands.
        e = DeadlineExceeded;
        c = DeadlineExceeded;
    }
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

CancelRegistration ContextState::AddCallback(std::function<void()> fn, bool arm) {
    std::unique_lock lock(mu);
    if (errLocked()) {
        lock.unlock();
        Cancel(DeadlineExceeded, DeadlineExceeded);  // records a lazily passed deadline; else nothing
        fn();
        return {};
    }
    auto id = nextID++;
    callbacks.emplace(id, std::move(fn));
    if (arm && deadline && !timerID) timerID = Timers::Get().Add(*deadline, weak_from_this());
    return CancelRegistration(shared_from_this(), id);
}

}  // namespace detail

using detail::ContextState;

size_t detail::Registrations(const Context& ctx) {
    std::lock_guard lock(ctx.State()->mu);
    return ctx.State()->callbacks.size();
}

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
    return s_->errLocked();
}

Error Context::Cause() const {
    std::lock_guard lock(s_->mu);
    return s_->causeLocked();
}

std::optional<SteadyClock::time_point> Context::Deadline() const {
    std::lock_guard lock(s_->mu);
    return s_->deadline;
}

Error Context::Sleep(SteadyClock::duration d) const { return WaitUntil(SteadyClock::now() + d); }

Error Context::WaitUntil(SteadyClock::time_point t) const {
    std::unique_lock lock(s_->mu);
    if (s_->deadline && *s_->deadline < t) t = *s_->deadline;
    s_->cv.wait_until(lock, t, [&] { return static_cast<bool>(s_->errLocked()); });
    return s_->errLocked();
}

void Context::Wait() const {
    std::unique_lock lock(s_->mu);
    auto ended = [&] { return static_cast<bool>(s_->errLocked()); };
    if (s_->deadline) {
        s_->cv.wait_until(lock, *s_->deadline, ended);
    } else {
        s_->cv.wait(lock, ended);
    }
}

CancelRegistration Context::OnCancel(std::function<void()> fn) const { return s_->AddCallback(std::move(fn), true); }

CancelRegistration Context::OnCancelUntimed(std::function<void()> fn) const {
    return s_->AddCallback(std::move(fn), false);
}

namespace {

// A child of parent, cancelled with the parent's error and cause when the parent ends.
std::shared_ptr<ContextState> newChild(const Context& parent, std::optional<SteadyClock::time_point> deadline) {
    auto child = std::make_shared<ContextState>();
    // The child carries the earlier of the two deadlines and enforces it itself, so it never needs its
    // parent's timer; and since a passed deadline reads as ended at once, a child whose deadline is its
    // parent's ends together with the parent, never before it.
    auto inherited = parent.Deadline();
    child->deadline = inherited && (!deadline || *inherited <= *deadline) ? inherited : deadline;
    std::weak_ptr<ContextState> weak = child;
    // Weak on both sides: a parent never holds its children alive, nor itself through their callbacks.
    std::weak_ptr<ContextState> weakParent = parent.State();
    auto reg = parent.OnCancelUntimed([weak, weakParent] {
        auto c = weak.lock();
        auto p = weakParent.lock();
        if (!c || !p) return;
        Error err, cause;
        {
            std::lock_guard lock(p->mu);
            err = p->errLocked();
            cause = p->causeLocked();
        }
        c->Cancel(err, cause);
    });
    {
        std::lock_guard lock(child->mu);
        if (!child->err) child->parent = std::move(reg);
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

std::pair<Context, CancelFunc> WithDeadline(const Context& parent, SteadyClock::time_point deadline) {
    auto s = newChild(parent, deadline);
    return {Context(s), cancelOf(s)};
}

std::pair<Context, CancelFunc> WithTimeout(const Context& parent, SteadyClock::duration timeout) {
    return WithDeadline(parent, SteadyClock::now() + timeout);
}

}  // namespace korvane::base
