// Updates of the service itself: checks against the configured newest version, a simulated download, and
// an install that ends in a real restart of the process (or one of the modes that leave it pending).
#include "sim.h"

#include "base/gofmt.h"

#include "base/time.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

// A version "v1.2.3" or "1.2.3-rc1": its numbers and its pre-release part; nothing for other texts.
struct Version {
    std::vector<uint64_t> numbers;
    std::string pre;
};

std::optional<Version> parseVersion(std::string_view text) {
    if (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
    text = text.substr(0, text.find('+'));  // build metadata does not order
    Version v;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        v.pre = text.substr(dash + 1);
        text = text.substr(0, dash);
    }
    for (;;) {
        auto part = text.substr(0, text.find('.'));
        uint64_t n = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        v.numbers.push_back(n);
        if (part.size() == text.size()) return v;
        text.remove_prefix(part.size() + 1);
    }
}

// Whether `latest` is a newer version than `current`: numbers compared as numbers (a missing one counts as
// 0), a pre-release before its release. Texts that are not versions only differ or not.
bool newer(std::string_view latest, std::string_view current) {
    auto l = parseVersion(latest), c = parseVersion(current);
    if (!l || !c) return latest != current;
    const size_t n = std::max(l->numbers.size(), c->numbers.size());
    l->numbers.resize(n);
    c->numbers.resize(n);
    if (l->numbers != c->numbers) return l->numbers > c->numbers;
    if (l->pre.empty() || c->pre.empty()) return l->pre.empty() && !c->pre.empty();
    return l->pre > c->pre;
}

}  // namespace

ipc::UpdateState Sim::check() {
    update_.Current = persisted_.version;
    update_.Latest = opt_.latest;
    update_.CheckedAt = base::Time::Now();
    update_.Error.clear();
    update_.Status = std::string(newer(opt_.latest, persisted_.version) ? ipc::update::Available : ipc::update::Current);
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
    bool available = newer(opt_.latest, persisted_.version);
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
