// Turning the tunnel on and off, choosing where it exits, and the reconnect preference.
#include "gui/app/controller.h"

#include "gui/app/errors.h"
#include "ipc/config.h"

namespace korvane::gui::app {

namespace st = ipc::state;

namespace {

// The optimistic changes of a connect and a disconnect; the first answers the request to send.
ipc::ConnectRequest startConnecting(app::State& s) {
    // Clears any earlier error so it does not linger beside a new attempt. The request is built
    // after the state change, from the current auto and selection fields.
    s.Error.clear();
    s.Busy = true;
    s.Status.State = std::string(st::Connecting);
    return s.connectRequest();
}

// Setting Busy makes Toggle ignore further presses until a reply or a failure clears it.
void startDisconnecting(app::State& s) {
    s.Busy = true;
    s.Status.State = std::string(st::Disconnecting);
}

}  // namespace

// Does nothing without a link. Disconnected or error goes up; connected, connecting or
// reconnecting goes down; disconnecting, or any other state, leaves step None and sends nothing.
void Controller::Toggle(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    // Busy is read and set in one update, so of two quick toggles only the first sends anything.
    enum class Step { None, Up, Down } step = Step::None;
    ipc::ConnectRequest request;
    update([&](app::State& s) {
        if (s.Busy) return;
        const std::string& now = s.Status.State;
        if (now == st::Disconnected || now == st::Error) {
            step = Step::Up;
            request = startConnecting(s);
        } else if (now == st::Connected || now == st::Connecting || now == st::Reconnecting) {
            step = Step::Down;
            startDisconnecting(s);
        }
    });
    // The calls to the service are made after the update closure has returned, using only what it
    // captured.
    if (step == Step::Up) sendConnect(ctx, l, request);
    if (step == Step::Down) sendDisconnect(ctx, l);
}

// Turns a failed call into a sentence and clears Busy. Only a failed connect rolls the optimistic
// Connecting back to Disconnected, and only if no status has moved it since; a failed disconnect
// keeps whatever state is shown.
void Controller::failTunnel(const base::Error& err, bool connecting) {
    std::string sentence = Friendly(err);
    update([&](app::State& s) {
        s.Error = sentence;
        s.Busy = false;
        if (connecting && s.Status.State == st::Connecting) s.Status.State = std::string(st::Disconnected);
    });
}

// Unlike Toggle, this connects whatever Busy or the current state is.
void Controller::Connect(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    ipc::ConnectRequest request;
    update([&](app::State& s) { request = startConnecting(s); });
    sendConnect(ctx, l, request);
}

void Controller::sendConnect(const base::Context& ctx, const linkRef& l, const ipc::ConnectRequest& request) {
    auto answer = l->client.Connect(ctx, request);
    // A successful reply goes to absorbReply together with the link it came from.
    if (!answer) return failTunnel(answer.error(), true);
    absorbReply(l, *answer);
}

void Controller::Disconnect(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    update(startDisconnecting);
    sendDisconnect(ctx, l);
}

void Controller::sendDisconnect(const base::Context& ctx, const linkRef& l) {
    auto answer = l->client.Disconnect(ctx);
    if (!answer) return failTunnel(answer.error(), false);
    absorbReply(l, *answer);
}

// Picking the current manual country again changes nothing, while any pick made in auto mode
// counts as a change. Bumping selectionSeq makes an in-flight LoadConfig discard its older answer,
// and a live or connecting tunnel is restarted so the new exit takes effect.
void Controller::Select(const base::Context& ctx, const std::string& code) {
    bool changed = false, reconnect = false;
    update([&](app::State& s) {
        changed = s.AutoMode || s.Selected != code;
        s.Selected = code;
        s.AutoMode = false;
        ++selectionSeq;
        reconnect = changed && (s.Connected() || s.Status.State == st::Connecting);
    });
    if (!changed) return;
    // The config write and the reconnect are spawned as separate tasks, so nothing here orders
    // them.
    spawn(ctx, [this, code](const base::Context& c) { setCountry(c, code); });
    if (reconnect) spawn(ctx, [this](const base::Context& c) { reconnectTunnel(c); });
}

// The auto counterpart of Select: it does nothing when already in auto mode. Otherwise it clears
// the manual country and stores an empty country in the service config.
void Controller::SetAuto(const base::Context& ctx) {
    bool changed = false, reconnect = false;
    update([&](app::State& s) {
        if (s.AutoMode) return;
        s.AutoMode = true;
        s.Selected.clear();
        ++selectionSeq;
        changed = true;
        reconnect = s.Connected() || s.Status.State == st::Connecting;
    });
    if (!changed) return;
    spawn(ctx, [this](const base::Context& c) { setCountry(c, ""); });
    if (reconnect) spawn(ctx, [this](const base::Context& c) { reconnectTunnel(c); });
}

// The state is marked Connecting before the disconnect, so if that disconnect fails it is reported
// without reverting to Disconnected. The connect request is built from the selection at this
// moment.
void Controller::reconnectTunnel(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    ipc::ConnectRequest request;
    update([&](app::State& s) {
        s.Busy = true;
        s.Status.State = std::string(st::Connecting);
        request = s.connectRequest();
    });
    if (auto down = l->client.Disconnect(ctx); !down) return failTunnel(down.error(), false);
    sendConnect(ctx, l, request);
}

void Controller::setCountry(const base::Context& ctx, const std::string& code) {
    auto l = currentLink();
    if (!l) return;
    // Writes only the country key of the VPN section.
    auto answer = l->client.SetConfig(ctx, ipc::ConfigPatch(ipc::config::VPN, ipc::config::Country, code));
    if (answer) return;  // the status events that follow carry the effect
    std::string sentence = Friendly(answer.error());
    updateFrom(l, [&](app::State& s) { s.Error = sentence; });
    // Show the choice the service really holds.
    LoadConfig(ctx);
}

// Reads the service's VPN section: a string country sets the selection, with an empty one meaning
// auto, and a boolean sets AutoReconnect. A missing or mistyped value leaves the current one, and
// a failed read changes nothing.
void Controller::LoadConfig(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    // Sampled before the request, so a Select or SetAuto made while it is outstanding can be
    // detected afterwards.
    uint64_t seq;
    {
        std::shared_lock lock(mu);
        seq = selectionSeq;
    }
    auto doc = l->client.Config(ctx);
    if (!doc) return;
    auto vpn = doc->find(ipc::config::VPN);
    if (vpn == doc->end() || !vpn->is_object()) return;
    std::string country;
    if (auto c = vpn->find(ipc::config::Country); c != vpn->end() && c->is_string()) country = c->get<std::string>();
    std::optional<bool> autoReconnect;
    if (auto r = vpn->find(ipc::config::AutoReconnect); r != vpn->end() && r->is_boolean()) autoReconnect = r->get<bool>();

    updateFrom(l, [&](app::State& s) {
        // Applied even when the selection answer is stale, because the sequence guards only the
        // selection.
        if (autoReconnect) s.AutoReconnect = *autoReconnect;
        // A location chosen while the request was in flight stays.
        if (selectionSeq != seq) return;
        s.Selected = normaliseCode(country);
        s.AutoMode = s.Selected.empty();
        // The loaded country can still be dropped here if the catalogue lacks it.
        s.reconcileSelection();
    });
}

// Shows the new value at once and sends nothing if it equals the current one. If the service
// refuses, the old value is restored and a prefixed error is shown.
void Controller::SetAutoReconnect(const base::Context& ctx, bool on) {
    auto l = currentLink();
    if (!l) return;
    bool old = false;
    update([&](app::State& s) {
        old = s.AutoReconnect;
        s.AutoReconnect = on;
    });
    if (old == on) return;
    auto answer = l->client.SetConfig(ctx, ipc::ConfigPatch(ipc::config::VPN, ipc::config::AutoReconnect, on));
    if (answer) return;
    std::string sentence = std::string(text::AutoReconnectPrefix) + Friendly(answer.error());
    updateFrom(l, [&](app::State& s) {
        s.AutoReconnect = old;
        s.Error = sentence;
    });
}

}  // namespace korvane::gui::app
