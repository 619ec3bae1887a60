// The locations catalogue: fetching, periodic refresh and the cache in the preferences file.
#include "gui/app/controller.h"

#include "gui/app/errors.h"

namespace korvane::gui::app {

namespace {
using namespace std::chrono_literals;
constexpr auto kFreshFor = 30min;
}  // namespace

std::vector<Country> cachedCountries(const std::vector<prefs::Location>& list) {
    std::vector<Country> out;
    for (const auto& l : list) {
        // The stored name is ignored: names come from the country table.
        Country c = NewCountry(l.CountryCode, "");
        // A Country with an empty Code is dropped, so unusable stored entries never reach the
        // snapshot.
        if (!c.Code.empty()) out.push_back(std::move(c));
    }
    sortCountries(out);
    return out;
}

void Controller::LoadLocations(const base::Context& ctx, bool force) {
    auto l = currentLink();
    if (!l) return;
    const base::Time now = clk->Now();
    bool authed, busy, fresh;
    {
        std::shared_lock lock(mu);
        authed = state.Status.Authenticated;
        busy = state.LocationsLoading || state.LocationsRefreshing;
        // Fresh means a non-empty catalogue fetched less than kFreshFor ago by the controller's
        // clock: fetched at 10:00, a call at 10:29 without force returns, while one at 10:30
        // fetches.
        fresh = !state.Locations.empty() && now.Sub(state.LocationsAt) < kFreshFor;
    }
    if (!authed || busy || (!force && fresh)) return;
    update([](app::State& s) {
        // Loading is shown only for the first fetch; with a catalogue already on screen the fetch
        // is a quiet refresh.
        if (s.Locations.empty()) {
            s.LocationsLoading = true;
        } else {
            s.LocationsRefreshing = true;
        }
    });

    auto answer = l->client.Locations(ctx);
    // Both flags are cleared on whatever link is live, so a link change during the request cannot
    // leave them set.
    update([](app::State& s) {
        s.LocationsLoading = false;
        s.LocationsRefreshing = false;
    });

    std::vector<Country> list;
    if (answer) {
        for (const auto& loc : *answer) list.push_back(NewCountry(loc.CountryCode, loc.Name));
        sortCountries(list);
    }
    const base::Time fetched = clk->Now();
    std::string account;
    bool stored = false;
    updateFrom(l, [&](app::State& s) {
        // A sign-out during the fetch discards the answer, and nothing is saved.
        if (!s.Status.Authenticated) return;
        if (!answer) {
            // With a catalogue shown the failure stays silent until the next tick or retry.
            if (s.Locations.empty()) s.LocationsError = std::string(text::LocationsFailed);
            return;
        }
        s.Locations = list;
        s.LocationsAt = fetched;
        s.LocationsError.clear();
        s.reconcileSelection();
        account = accountID(s.Status);
        stored = true;
    });
    // The preferences are written outside the state lock, only when the fold stored the list,
    // tagged with the account read in that same fold.
    if (stored) saveLocations(account, list);
}

void Controller::saveLocations(const std::string& accountID, const std::vector<Country>& list) {
    auto p = prefsCopy();
    p.Locations.clear();
    for (const auto& c : list) p.Locations.push_back(prefs::Location{c.Code, c.Name});
    p.LocationsAt = clk->Now();
    p.AccountID = accountID;
    savePrefs(p);
}

void Controller::clearCache() {
    auto p = prefsCopy();
    p.Locations.clear();
    p.LocationsAt = base::Time{};
    p.AccountID.clear();
    savePrefs(p);
}

}  // namespace korvane::gui::app
