// The icon's model, computed from a snapshot, and the tooltip as the notification area takes it.
#include "gui/tray/model.h"
#include "gui/tray/tray.h"

#include "platform/utf16.h"

namespace korvane::gui::tray {

namespace {

using app::LinkPhase;
using app::Route;

// The tunnel's state as the tooltip words it, after "Korvane — ".
std::string stateText(const app::State& s) {
    const std::string& state = s.Status.State;
    if (state == "connected") {
        auto [country, ok] = s.EffectiveCountry();
        return ok && !country.Name.empty() ? "Protected · " + country.Name : "Protected";
    }
    if (state == "connecting") return "Connecting…";
    if (state == "reconnecting") return "Reconnecting…";
    if (state == "disconnecting") return "Disconnecting…";
    if (state == "error") return "Connection failed";
    return "Not connected";
}

// The states in which the menu offers to end the tunnel rather than start it.
bool offersDisconnect(std::string_view state) {
    return state == "connected" || state == "connecting" || state == "reconnecting" || state == "disconnecting";
}

}  // namespace

const base::Error ErrNoNotificationArea = base::Sentinel("no notification area on this platform");

Model ModelFor(const app::State& s, base::Time) {
    if (s.Link == LinkPhase::LinkDown) return {"Korvane — Background service not running", false, "Connect", false};
    switch (s.Route()) {
        case Route::RouteSplash:
        case Route::RouteUnreachable:
            return {"Korvane", false, "Connect", false};
        case Route::RouteOnboarding:
        case Route::RouteLogin:
            return {"Korvane — Signed out", false, "Connect", false};
        case Route::RouteHome:
            break;
    }
    const std::string& state = s.Status.State;
    return {
        .Tip = "Korvane — " + stateText(s),
        .Up = state == "connected",
        .Toggle = offersDisconnect(state) ? "Disconnect" : "Connect",
        .CanToggle = s.Link == LinkPhase::LinkLive && !s.Busy && state != "disconnecting",
    };
}

std::u16string tipUTF16(std::string_view tip) {
    std::u16string units = platform::ToUTF16(tip.empty() ? "Korvane" : tip);
    if (units.size() > maxTipUnits) {
        size_t cut = maxTipUnits;
        // A high surrogate at the end would lose its partner: leave the whole character out.
        if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
        units.resize(cut);
    }
    return units;
}

std::string tipText(std::string_view tip) { return platform::FromUTF16(tipUTF16(tip)); }

}  // namespace korvane::gui::tray
