/*
 * Turns an application State into one line of key=value pairs for the trace tool, and its Printer
 * compares these lines to decide when to print. Enum values map to fixed words, empty tokens
 * become "-", and free text goes through base::Quote so spaces inside a value don't split the
 * pairs. Keys come in a fixed order, and keys that only sometimes apply are appended at the end
 * only when they hold.
 */
#include "trace.h"

#include "base/gofmt.h"
#include "gui/app/format.h"

#include <fmt/format.h>

namespace korvane::trace {

namespace {

using gui::app::LinkPhase;
using gui::app::Route;

// An enum value not listed here falls through to "?" instead of giving an empty token; linkName
// does the same.
std::string_view routeName(Route r) {
    switch (r) {
    case Route::RouteSplash: return "splash";
    case Route::RouteUnreachable: return "unreachable";
    case Route::RouteOnboarding: return "onboarding";
    case Route::RouteLogin: return "login";
    case Route::RouteHome: return "home";
    }
    return "?";
}

std::string_view linkName(LinkPhase p) {
    switch (p) {
    case LinkPhase::LinkStarting: return "starting";
    case LinkPhase::LinkLive: return "live";
    case LinkPhase::LinkDown: return "down";
    }
    return "?";
}

// A bare token, or "-" for none.
std::string_view word(std::string_view s) { return s.empty() ? "-" : s; }

}  // namespace

// locations reads "loading" during the first fetch and the count otherwise, with "+refreshing"
// added, as in "36+refreshing". The elapsed, rx and tx keys appear only while connected, and
// elapsed depends on now, so the line can change as time passes even when the state does not.
std::string Line(const gui::app::State& s, const base::Time& now) {
    auto [country, has] = s.EffectiveCountry();
    std::string locations = s.LocationsLoading ? "loading" : std::to_string(s.Locations.size());
    if (s.LocationsRefreshing) locations += "+refreshing";
    std::string line = fmt::format(
        "route={} link={} detail={} state={} country={} busy={} auto={} selected={} login={} code={} locations={} "
        "update={} note={} error={}",
        routeName(s.Route()), linkName(s.Link), base::Quote(s.LinkDetail), word(s.Status.State),
        has ? country.Code : "-", s.Busy, s.AutoMode, word(s.Selected), word(s.Login.Status),
        base::Quote(s.Login.UserCode), locations, word(s.Update.Status), base::Quote(s.UpdateNote),
        base::Quote(s.Error));
    if (s.Connected()) {
        line += fmt::format(" elapsed={} rx={} tx={}", gui::app::Elapsed(s.Status.ConnectedAt, now),
                            base::Quote(gui::app::Bytes(s.Status.Stats.RxBytes)),
                            base::Quote(gui::app::Bytes(s.Status.Stats.TxBytes)));
    }
    if (!s.LocationsError.empty()) line += " locations_error=" + base::Quote(s.LocationsError);
    if (s.LoginBusy) line += " login_busy=true";
    if (s.UpdateBusy) line += " update_busy=true";
    return line;
}

}  // namespace korvane::trace
