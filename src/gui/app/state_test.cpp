/*
 * Unit tests for the GUI's State. They cover which screen Route picks, the tunnel-state predicates
 * and the sign-in expiry grace. They also cover how applyStatus folds a service status snapshot
 * into the state and which flags it reports, how a selection is reconciled against the catalogue,
 * the sentences a sign-in result leaves, and the connect-request and country helpers. Each test
 * builds a State directly or through live, makes one call and checks fields. Table rows print
 * their inputs on failure so the failing row can be found.
 */
#include "gui/app/state.h"

#include "gui/app/controller.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::gui::app;

namespace {

// Builds a service status snapshot. An account is attached only when an id is given, so the empty
// default leaves Account unset, which is how these tests model a snapshot with no user.
ipc::Status status(std::string state, bool authed, std::string account = "") {
    ipc::Status s;
    s.State = std::move(state);
    s.Authenticated = authed;
    if (!account.empty()) s.Account = ipc::Account{.ID = account, .Email = "", .DisplayName = "", .Anonymous = false};
    return s;
}

// A state past the splash and unreachable gates: ready, with a live link and the given sign-in. It
// starts from initialState, so the other defaults such as auto mode and auto reconnect hold.
State live(bool authed) {
    State s = initialState();
    s.Ready = true;
    s.Link = LinkPhase::LinkLive;
    s.Status.Authenticated = authed;
    return s;
}

}  // namespace

// The table expects readiness to win over everything, then a live link, then onboarding for
// signed-out users who have not seen it, then login; signed-in users on a live link get home.
// Example: ready, LinkDown and signed in gives RouteUnreachable despite the sign-in.
TEST(State, Route) {
    struct Case {
        bool ready;
        LinkPhase link;
        bool authed, seen;
        Route want;
    } cases[] = {
        {false, LinkPhase::LinkLive, true, true, Route::RouteSplash},
        {true, LinkPhase::LinkDown, true, true, Route::RouteUnreachable},
        {true, LinkPhase::LinkStarting, false, false, Route::RouteUnreachable},
        {true, LinkPhase::LinkLive, false, false, Route::RouteOnboarding},
        {true, LinkPhase::LinkLive, false, true, Route::RouteLogin},
        {true, LinkPhase::LinkLive, true, false, Route::RouteHome},
    };
    for (const auto& c : cases) {
        // A default-constructed State rather than initialState, so only the four fields set below
        // decide the route.
        State s;
        s.Ready = c.ready;
        s.Link = c.link;
        s.Status.Authenticated = c.authed;
        s.SeenOnboarding = c.seen;
        EXPECT_EQ(s.Route(), c.want) << c.ready << " " << int(c.link) << " " << c.authed << " " << c.seen;
    }
    // initialState differs from a default State: it opens on the splash with a placeholder link
    // detail and both auto flags on.
    EXPECT_EQ(initialState().Route(), Route::RouteSplash);
    EXPECT_EQ(initialState().LinkDetail, "Starting…");
    EXPECT_TRUE(initialState().AutoMode);
    EXPECT_TRUE(initialState().AutoReconnect);
}

// Connected covers connected and reconnecting, Busying covers the two transitional states, and
// NeedsClock is their union. An unknown string such as "weird" counts as idle.
TEST(State, PredicatesByTunnelState) {
    struct Case {
        std::string state;
        bool connected, busying, clock;
    } cases[] = {
        {"connected", true, false, true},      {"reconnecting", true, false, true},
        {"connecting", false, true, true},     {"disconnecting", false, true, true},
        {"disconnected", false, false, false}, {"error", false, false, false},
        {"weird", false, false, false},
    };
    for (const auto& c : cases) {
        State s;
        s.Status.State = c.state;
        EXPECT_EQ(s.Connected(), c.connected) << c.state;
        EXPECT_EQ(s.Busying(), c.busying) << c.state;
        EXPECT_EQ(s.NeedsClock(), c.clock) << c.state;
    }
    State s;
    // A pending sign-in alone needs the clock, with no tunnel state set at all.
    s.Login.Status = "pending";
    EXPECT_TRUE(s.NeedsClock());
    EXPECT_FALSE(s.HasUpdate());
    s.Update.RestartPending = true;
    EXPECT_TRUE(s.HasUpdate());
    // Reset so the next case proves that an available status is enough without a pending restart.
    s.Update = {};
    s.Update.Status = "available";
    EXPECT_TRUE(s.HasUpdate());
}

// Expiry needs both a known ExpiresAt and a pending status, and the grace is inclusive. With
// ExpiresAt at unix 1000, 1005 s is not expired and 1005 s plus 1 ns is.
TEST(State, LoginExpiredOnlyAfterFiveSecondsOfGrace) {
    State s;
    s.Login.Status = "pending";
    const auto exp = base::Time::FromUnix(1000);
    EXPECT_FALSE(s.loginExpired(base::Time::FromUnix(99999)));  // no expiry known
    s.Login.ExpiresAt = exp;
    EXPECT_FALSE(s.loginExpired(exp.Add(std::chrono::seconds(5))));
    EXPECT_TRUE(s.loginExpired(exp.Add(std::chrono::seconds(5) + std::chrono::nanoseconds(1))));
    // A settled sign-in never expires, even an hour past the deadline.
    s.Login.Status = "denied";
    EXPECT_FALSE(s.loginExpired(exp.Add(std::chrono::hours(1))));
}

// The second argument is echoed back as the hello flag. An authenticated snapshot that arrives
// with hello set reports authed but not signedIn.
TEST(State, ApplyStatusFlags) {
    // hello with a signed-in user: authed, but no sign-in of its own.
    State s = live(false);
    EXPECT_EQ(s.applyStatus(status("disconnected", true, "a"), true, "a"),
              (statusFlags{.hello = true, .authed = true, .signedIn = false, .signedOut = false, .accountChanged = false}));

    s = live(false);
    // Without hello, moving from signed out to signed in counts as a sign-in.
    EXPECT_TRUE(s.applyStatus(status("disconnected", true, "a"), false, "").signedIn);

    // An account differing from the cached catalogue's drops it; equal or empty ids never do.
    for (auto [id, cached, changed] : {std::tuple{"b", "a", true}, {"a", "a", false}, {"", "a", false}, {"b", "", false}}) {
        // Each row gives the snapshot's account id, the cached catalogue's account id and whether
        // a change is expected. The list and its LocationsAt timestamp are cleared together, so no
        // stale fetch time survives the list.
        s = live(true);
        s.Locations = {NewCountry("DE", "")};
        s.LocationsAt = base::Time::FromUnix(5);
        auto f = s.applyStatus(status("disconnected", true, id), false, cached);
        EXPECT_EQ(f.accountChanged, changed) << id << "/" << cached;
        EXPECT_EQ(s.Locations.empty(), changed) << id << "/" << cached;
        EXPECT_EQ(s.LocationsAt.IsZero(), changed);
    }

    // Signing out clears the selection and the catalogue; an already signed-out snapshot does not "sign out".
    s = live(true);
    s.Selected = "DE";
    s.AutoMode = false;
    s.Landed = "DE";
    s.Locations = {NewCountry("DE", "")};
    s.LocationsError = "x";
    s.LocationsLoading = true;
    // Going from signed in to signed out raises signedOut even while connected. The list, its
    // error, Landed and the manual choice are reset, AutoMode returns, and LocationsLoading is
    // left as it was.
    auto f = s.applyStatus(status("connected", false), false, "");
    EXPECT_TRUE(f.signedOut);
    EXPECT_EQ(s.Selected, "");
    EXPECT_EQ(s.Landed, "");
    EXPECT_TRUE(s.AutoMode);
    EXPECT_TRUE(s.Locations.empty());
    EXPECT_EQ(s.LocationsError, "");
    EXPECT_TRUE(s.LocationsLoading);
    // The previous call left s signed out, and that is what makes this call report no signedOut.
    EXPECT_FALSE(s.applyStatus(status("disconnected", false), false, "").signedOut);
}

// applyStatus copies Country into Landed and clears a pending sign-in once the snapshot is
// authenticated. It drops Busy when the state is settled and takes Update from the snapshot when
// it carries one.
TEST(State, ApplyStatusFields) {
    State s = live(true);
    s.Login.Status = "pending";
    s.Error = "old";
    s.Busy = true;
    ipc::Status st = status("connected", true);
    st.Country = "NL";
    st.LastError = "dial timeout";
    st.Update = ipc::UpdateState{.Status = "available", .Current = "1", .Latest = "2", .CheckedAt = {},
                                 .RestartPending = false, .Error = ""};
    s.applyStatus(st, false, "");
    EXPECT_EQ(s.Landed, "NL");
    EXPECT_EQ(s.Login.Status, "");  // the sign-in finished elsewhere
    EXPECT_EQ(s.Error, "old");      // LastError only counts in state "error"
    EXPECT_FALSE(s.Busy);
    EXPECT_EQ(s.Update.Latest, "2");

    // Landed by state: kept while changing, cleared when idle.
    for (auto [state, landed] : {std::pair{"connecting", "NL"}, {"disconnecting", "NL"}, {"error", ""}}) {
        // Each row works on a copy of s, so it starts from Landed "NL". The transitional states
        // keep both Landed and Busy; "error" counts as idle and clears both.
        State t = s;
        t.Busy = true;
        t.applyStatus(status(state, true), false, "");
        EXPECT_EQ(t.Landed, landed) << state;
        EXPECT_EQ(t.Busy, std::string(state) != "error") << state;
    }

    State e = s;
    e.applyStatus(status("error", true), false, "");  // empty LastError leaves Error alone
    EXPECT_EQ(e.Error, "old");
    ipc::Status failed = status("error", true);
    failed.LastError = "no nodes left";
    // A non-empty LastError in state "error" is reworded rather than copied: "no nodes left"
    // becomes the no-servers sentence.
    e.applyStatus(failed, false, "");
    EXPECT_EQ(e.Error, "No servers were available.");
    EXPECT_EQ(e.Update.Latest, "2");  // a status without an update keeps the last one
}

// reconcileSelection drops a manual choice only when the state is ready and a catalogue is loaded
// that lacks it, and dropping returns to auto mode.
TEST(State, SelectionAndEffectiveCountry) {
    State s = live(true);
    s.Selected = "DE";
    s.AutoMode = false;
    s.reconcileSelection();  // no catalogue: the selection survives
    EXPECT_EQ(s.Selected, "DE");
    s.Locations = {NewCountry("FR", "")};
    s.Ready = false;
    s.reconcileSelection();
    EXPECT_EQ(s.Selected, "DE");
    s.Ready = true;
    s.reconcileSelection();
    EXPECT_EQ(s.Selected, "");
    EXPECT_TRUE(s.AutoMode);

    EXPECT_FALSE(s.EffectiveCountry().second);  // auto mode, nothing landed yet
    s.Landed = "FR";
    // In auto mode the landed code is shown, built by NewCountry, so its name comes from the
    // built-in table.
    EXPECT_EQ(s.EffectiveCountry().first, NewCountry("FR", ""));
    s.Locations = {Country{"DE", "Deutschland"}};
    s.AutoMode = false;
    s.Selected = "DE";
    // A manual choice found in the catalogue takes the catalogue's name rather than the built-in
    // one.
    EXPECT_EQ(s.EffectiveCountry().first.Name, "Deutschland");
    s.Selected = "JP";  // not in the catalogue: named from the table
    EXPECT_EQ(s.EffectiveCountry().first, (Country{"JP", "Japan"}));
}

// Login.Status is always copied. Failed, denied and expired set their own sentence, approved
// clears Error, and pending, none or empty leave the earlier "keep" in place.
TEST(State, ApplyLoginSetsTheSentence) {
    struct Case {
        std::string status, want;
    } cases[] = {
        {"denied", "The sign-in was declined in the browser."},
        {"failed", "Sign-in couldn't be completed. Try again."},
        {"expired", "That sign-in request expired. Start a new one."},
        {"approved", ""},
        {"pending", "keep"},
        {"none", "keep"},
        {"", "keep"},
    };
    for (const auto& c : cases) {
        State s;
        s.Error = "keep";
        s.applyLogin(loginWith(c.status));
        EXPECT_EQ(s.Login.Status, c.status);
        EXPECT_EQ(s.Error, c.want) << c.status;
    }
}

// connectRequest asks for the fastest exit in auto mode and ignores a leftover Selected; in manual
// mode it names the selected country.
TEST(State, ConnectRequestAndCountries) {
    State s;
    s.AutoMode = true;
    s.Selected = "DE";
    EXPECT_TRUE(s.connectRequest().Fastest);
    EXPECT_EQ(s.connectRequest().Country, "");
    s.AutoMode = false;
    EXPECT_FALSE(s.connectRequest().Fastest);
    EXPECT_EQ(s.connectRequest().Country, "DE");

    // NewCountry trims and upper-cases the code. A blank name comes from the table, an unknown
    // code is named by itself, and an explicit name is kept.
    EXPECT_EQ(NewCountry("  de ", ""), (Country{"DE", "Germany"}));
    EXPECT_EQ(NewCountry("zz", ""), (Country{"ZZ", "ZZ"}));
    EXPECT_EQ(NewCountry("de", "Deutschland"), (Country{"DE", "Deutschland"}));

    // The cache ignores stored names, drops empty codes and sorts by name, bytes compared.
    auto list = cachedCountries({{"se", "Sverige"}, {" ", "Nothing"}, {"ax", ""}, {"DE", "x"}});
    // The blank code is dropped, leaving three of four entries. The stored names "x" and "Sverige"
    // are replaced by table names, which is what puts DE before SE.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Country{"DE", "Germany"}));
    EXPECT_EQ(list[1], (Country{"SE", "Sweden"}));
    EXPECT_EQ(list[2].Code, "AX");  // "Åland Islands" starts with a non-ASCII byte
    // No input gives an empty list.
    EXPECT_TRUE(cachedCountries({}).empty());
}
