// Updates of the service itself: checks against the configured newest version, a simulated download, and
// an install that ends in a real restart of the process (or one of the modes that leave it pending).
#include "sim.h"

#include "base/gofmt.h"

#include "base/time.h"

#include <fmt/format.h>

namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;

ipc::UpdateState Sim::check() {
    update_.Current = persisted_.version;
    update_.Latest = opt_.latest;
    update_.CheckedAt = base::Time::Now();
    update_.Error.clear();
    update_.Status = std::string(opt_.latest != persisted_.version ? ipc::update::Available : ipc::update::Current);
    update_.RestartPending = !persisted_.pendingVersion.empty();
    hasUpdateState_ = true;
    return update_;
}

awaitable<Reply> Sim::checkRoute() {
    co_await sleep(std::min<Duration>(opt_.probeDelay / 3, Duration(600)));
    auto u = check();
    log("info", fmt::format("update check: {} (running {}, newest {})", u.Status, u.Current, u.Latest));
    hub_.Publish(ipc::event::Update, ipc::Encode(u));
    co_return OK(ipc::Encode(u));
}

awaitable<Reply> Sim::apply(const Request& r) {
    ipc::UpdateApplyRequest req;
    if (auto bad = DecodeBody(r, "update", req)) co_return *bad;
    if (installing_) co_return Fail(409, ipc::code::Conflict, "an update is already being installed");
    check();
    bool available = opt_.latest != persisted_.version;
    bool installed = !persisted_.pendingVersion.empty();
    if (!available && !req.Force) {
        co_return Fail(409, ipc::code::NoUpdate, fmt::format("{} is the newest version", persisted_.version));
    }
    std::string target = available ? opt_.latest : persisted_.version;

    installing_ = true;
    if (!installed || req.Force) {
        for (int pct = 25; pct <= 100; pct += 25) {
            co_await sleep(opt_.downloadDelay / 4);
            log("info", fmt::format("downloading {}: {}%", target, pct));
        }
    }
    installing_ = false;

    if (opt_.updateMode == UpdateMode::Fail) {
        update_.Status = std::string(ipc::update::Failed);
        update_.Error = "the downloaded package failed its signature check";
        hub_.Publish(ipc::event::Update, ipc::Encode(update_));
        log("error", "update failed: " + update_.Error);
        co_return Fail(500, ipc::code::UpdateFailed, update_.Error);
    }
    if (opt_.updateMode != UpdateMode::Stale) persisted_.pendingVersion = target;
    persist();
    update_.RestartPending = true;

    ipc::UpdateApplyResponse resp;
    bool selfRestart = opt_.updateMode == UpdateMode::Restart || opt_.updateMode == UpdateMode::Stale;
    if (req.Restart && selfRestart) {
        resp.Restarting = true;
        log("info", fmt::format("installed {}; restarting", target));
        restart(opt_.restartDowntime);
    } else if (req.Restart && opt_.updateMode == UpdateMode::Command) {
        resp.RestartCommand = opt_.restartCommand;
        log("info", fmt::format("installed {}; finish with: {}", target, resp.RestartCommand));
    } else {
        log("info", fmt::format("installed {}; it runs after the next restart", target));
    }
    resp.State = update_;
    hub_.Publish(ipc::event::Update, ipc::Encode(update_));
    co_return OK(ipc::Encode(resp));
}

// Leaves the event loop shortly (so the reply that announced it goes out first); main then closes every
// socket, stays away for `downtime` and executes itself again with the same arguments.
void Sim::restart(Duration downtime) {
    if (stopping_) return;
    exit_ = Exit::Restart;
    goAway();
    restartDowntime_ = downtime;
    auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(150));
    t->async_wait([this, t](auto) {
        hub_.EndAll(true);
        if (stop_) stop_();
    });
}

}  // namespace korvane::sim
