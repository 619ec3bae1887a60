// The connection loop, the event folds and the periodic workers.
#include "gui/app/controller.h"

#include "discover/discover.h"
#include "gui/app/errors.h"

#include <algorithm>

namespace korvane::gui::app {

namespace {
using namespace std::chrono_literals;
// Passed to newClient as the per-request timeout of each link.
constexpr auto kRequestTimeout = 20s;  // every request of the link
// The retry delay doubles from 1s to this cap: 1, 2, 4, 8, 15, 15… seconds.
constexpr auto kBackoffMax = 15s;
constexpr auto kAfterLoss = 1s;  // pause after a lost stream before the next attempt
constexpr auto kResyncEvery = 30s;
constexpr auto kTick = 1s;
constexpr auto kRefreshEvery = 30min;
}  // namespace

// Runs until ctx is done. The inner loop retries reaching the service with back-off. Leaving it,
// after a lost stream or a user retry, restarts the outer loop, which resets the delay to 1s and
// clears the declined flag.
void Controller::run(const base::Context& ctx) {
    for (;;) {  // the top: back-off and the declined flag start afresh
        std::chrono::nanoseconds delay = 1s;
        bool declined = false;
        for (;;) {
            if (ctx.Done()) return;
            std::string blocked;
            // A "blocked" phase message is kept, so that a failed attempt reports it instead of
            // the error's own wording.
            auto progress = [&](std::string_view phase, std::string_view message, const base::Error&) {
                if (phase == "blocked") blocked = message;
                update([&](app::State& s) {
                    s.Link = LinkPhase::LinkStarting;
                    s.LinkDetail = std::string(message);
                });
            };
            // Once approval was declined, the loop only probes for a running service rather than
            // prompting again through Ensure.
            auto found = declined ? sup->Probe(ctx) : sup->Ensure(ctx, progress);
            if (found) {
                auto l = newLink(*found);
                setLive(l);
                // A stream error is worded only when not cancelled, so shutdown does not flash an
                // error sentence.
                if (auto err = stream(ctx, l); err && !ctx.Done()) {
                    update([&](app::State& s) { s.LinkDetail = Friendly(err); });
                }
                // Cleared before the state goes down, so workers reading live see no link once
                // LinkDown is visible.
                setLive(nullptr);
                update([](app::State& s) {
                    s.Link = LinkPhase::LinkDown;
                    // A stream that ended with no error still gets a reason to show.
                    if (s.LinkDetail.empty()) s.LinkDetail = std::string(text::LostLink);
                    s.Ready = true;
                });
                if (!wait(ctx, kAfterLoss).goOn) return;
                break;
            }
            if (ctx.Done()) return;
            // Sticky until the outer loop restarts.
            declined = declined || base::Is(found.error(), supervisor::ErrApprovalDeclined);
            // After a declined prompt the reason shown last stays while the loop quietly probes.
            if (!declined || !blocked.empty()) {
                std::string detail = blocked.empty() ? Friendly(found.error()) : blocked;
                update([&](app::State& s) {
                    s.Link = LinkPhase::LinkDown;
                    s.LinkDetail = detail;
                    s.Ready = true;
                });
            }
            // A signalled retry restarts at once with a fresh 1s delay; a timeout doubles the
            // delay up to kBackoffMax.
            auto w = wait(ctx, delay);
            if (!w.goOn) return;
            if (w.retried) break;
            delay = std::min<std::chrono::nanoseconds>(delay * 2, kBackoffMax);
        }
    }
}

// goOn is false only when ctx was cancelled; retried is true when the retry signal ended the wait
// early.
Controller::waitResult Controller::wait(const base::Context& ctx, std::chrono::nanoseconds d) {
    WaitEnd end = clk->Wait(ctx, d, &retry);
    return {end != WaitEnd::Canceled, end == WaitEnd::Signalled};
}

// The generation is bumped under mu, so each link gets a distinct number that rotate and
// updateFrom compare against.
Controller::linkRef Controller::newLink(const discover::Found& found) {
    std::string token = discover::Token(found.Endpoint, found.Layout);
    uint64_t g;
    {
        std::unique_lock lock(mu);
        g = ++gen;
    }
    return std::make_shared<const link>(link{newClient(found.Endpoint, token, kRequestTimeout), token, g});
}

// Passing nullptr clears live but keeps state.Endpoint, which names the most recent link.
// invalidate runs after the lock is released.
void Controller::setLive(const linkRef& l) {
    {
        std::unique_lock lock(mu);
        live = l;
        if (l) state.Endpoint = l->client.Endpoint().String();
    }
    invalidate();
}

// Blocks for the life of the event stream, folding each event through apply, and returns the error
// that ended it.
base::Error Controller::stream(const base::Context& ctx, const linkRef& l) {
    return l->client.Events(ctx, [this](std::string_view type, const base::Time&, std::string_view data) {
        apply(type, data);
    });
}

// Unknown event types and records that fail to decode are dropped silently.
void Controller::apply(std::string_view type, std::string_view data) {
    namespace ev = ipc::event;
    if (type == ev::Hello || type == ev::Status || type == ev::Auth) {
        if (auto st = ipc::Decode<ipc::Status>(data)) absorbEvent(*st, type == ev::Hello);
    } else if (type == ev::Login) {
        if (auto login = ipc::Decode<ipc::LoginState>(data)) update([&](app::State& s) { s.applyLogin(*login); });
    } else if (type == ev::Stats) {
        if (auto stats = ipc::Decode<ipc::Stats>(data)) update([&](app::State& s) { s.Status.Stats = *stats; });
    } else if (type == ev::Update) {
        if (auto u = ipc::Decode<ipc::UpdateState>(data)) update([&](app::State& s) { s.Update = *u; });
    } else if (type == ev::Error) {
        if (auto e = ipc::Decode<ipc::Error>(data)) {
            std::string sentence = Friendly(ipc::ToError(*e));
            update([&](app::State& s) { s.Error = sentence; });
        }
    }
}

// Any status on the stream marks the link live and ready. Effects run after the fold, outside the
// update function.
void Controller::absorbEvent(const ipc::Status& status, bool hello) {
    const std::string account = prefsCopy().AccountID;
    statusFlags flags;
    update([&](app::State& s) {
        s.Link = LinkPhase::LinkLive;
        s.LinkDetail.clear();
        s.Ready = true;
        flags = s.applyStatus(status, hello, account);
    });
    effects(flags);
}

// Returns false without side effects when updateFrom rejects the reply, for example after rotate
// gave the link a new generation.
bool Controller::absorbReply(const linkRef& l, const ipc::Status& status) {
    const std::string account = prefsCopy().AccountID;
    statusFlags flags;
    if (!updateFrom(l, [&](app::State& s) { flags = s.applyStatus(status, false, account); })) return false;
    effects(flags);
    return true;
}

// On sign-out or an account switch, the link's generation is rotated before the cache is cleared,
// so in-flight replies for the old account are refused. A greeting loads without force; a sign-in
// or account switch forces a fresh catalogue.
void Controller::effects(const statusFlags& f) {
    if (f.signedOut || f.accountChanged) {
        rotate();
        clearCache();
    }
    if (f.authed && (f.hello || f.signedIn || f.accountChanged)) {
        const bool force = f.signedIn || f.accountChanged;
        spawn(life, [this](const base::Context& ctx) { LoadConfig(ctx); });
        spawn(life, [this, force](const base::Context& ctx) { LoadLocations(ctx, force); });
    }
    if (f.hello) spawn(life, [this](const base::Context& ctx) { AdoptLogin(ctx); });
}

void Controller::rotate() {
    std::unique_lock lock(mu);
    if (!live) return;
    // Same client and stream, new identity: replies to requests sent before now are refused by updateFrom.
    live = std::make_shared<const link>(link{live->client, live->token, ++gen});
}

// Every 30 seconds it takes live and the link phase together under a shared lock, and skips the
// round unless a link exists and is live.
void Controller::resync(const base::Context& ctx) {
    while (clk->Wait(ctx, kResyncEvery, nullptr) != WaitEnd::Canceled) {
        linkRef l;
        bool linked;
        {
            std::shared_lock lock(mu);
            l = live;
            linked = state.Link == LinkPhase::LinkLive;
        }
        if (!l || !linked) continue;
        if (auto st = l->client.Status(ctx)) absorbReply(l, *st);
        reconcileLogin(ctx, l);
    }
}

// The expiry check runs again inside update, because the state may have changed between the shared
// read and the write.
void Controller::clock(const base::Context& ctx) {
    while (clk->Wait(ctx, kTick, nullptr) != WaitEnd::Canceled) {
        const base::Time now = clk->Now();
        bool needs, expired;
        {
            std::shared_lock lock(mu);
            needs = state.NeedsClock();
            expired = state.loginExpired(now);
        }
        if (expired) {
            update([&](app::State& s) {
                if (s.loginExpired(now)) s.applyLogin(loginWith(ipc::login::Expired));
            });
        }
        if (needs) invalidate();
    }
}

// Every 30 minutes it refreshes the catalogue without force, only while signed in over a live
// link.
void Controller::watchLocations(const base::Context& ctx) {
    while (clk->Wait(ctx, kRefreshEvery, nullptr) != WaitEnd::Canceled) {
        bool due;
        {
            std::shared_lock lock(mu);
            due = state.Status.Authenticated && state.Link == LinkPhase::LinkLive;
        }
        if (due) LoadLocations(ctx, false);
    }
}

}  // namespace korvane::gui::app
