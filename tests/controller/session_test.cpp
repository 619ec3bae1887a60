// The controller end to end against korvaned-sim: the link, every action, the catalogue and the clock rules.
#include "harness.h"

#include "base/gofmt.h"
#include "ipc/config.h"
#include "support/sim_process.h"

namespace korvane::controllertest {
namespace {

using gui::app::LinkPhase;
using gui::app::Route;
using testsupport::SimProcess;

// The account ID that the simulator reports when started with --signed-in; saved preferences must
// carry it.
constexpr std::string_view kAccount = "acc_7f3a21";  // the simulator's signed-in account

// On failure this records a non-fatal failure and returns null, so callers ASSERT on the result
// instead of dereferencing it.
std::unique_ptr<SimProcess> startSim(std::vector<std::string> flags = {}) {
    testsupport::SimConfig cfg;
    cfg.flags = std::move(flags);
    auto sim = SimProcess::Start(std::move(cfg));
    if (!sim) ADD_FAILURE() << sim.error().Text();
    return sim ? std::move(*sim) : nullptr;
}

// Reads the stored country straight from the service, not through the controller. "(unreadable)"
// is not a country code, so a failed read fails the comparison.
std::string configCountry(const SimProcess& sim) {
    auto doc = sim.Client().Config(base::Background());
    return doc ? ipc::ConfigString(*doc, "vpn", "country") : "(unreadable)";
}

// Also requires not Busy, so a connect whose reply is still on its way doesn't count as landed.
bool connectedIn(const gui::app::State& s, std::string_view code) {
    return s.Status.State == "connected" && !s.Busy && s.Landed == code;
}

// Signed in and shown home, with the catalogue loaded.
struct Session {
    // Declared before `h`, so the harness is destroyed first: it closes the controller and joins
    // its tasks while the simulator is still running.
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<Harness> h;

    // The default flags start the simulator signed in; an empty vector starts it signed out.
    explicit Session(std::vector<std::string> flags = {"--signed-in"}, gui::prefs::Prefs prefs = {}) {
        sim = startSim(std::move(flags));
        // Without a simulator, `h` stays null and Home returns false.
        if (!sim) return;
        h = std::make_unique<Harness>(sim->Endpoint(), std::move(prefs));
        h->Start();
    }
    bool Home() {
        if (!h) return false;
        // Home requires the home route, a non-empty catalogue and no load in progress. On timeout
        // it reports the fields that show which step stalled.
        if (h->Until([](const auto& s) { return home(s) && !s.Locations.empty() && !s.LocationsLoading; })) return true;
        auto st = h->State();
        ADD_FAILURE() << "route " << int(st.Route()) << ", " << st.Locations.size() << " locations, loading "
                      << st.LocationsLoading << ", refreshing " << st.LocationsRefreshing << ", error "
                      << st.LocationsError << ", authenticated " << st.Status.Authenticated;
        return false;
    }
};

TEST(ControllerSession, HelloRoutesHomeAndLoadsConfigAndCatalogue) {
    Session s;
    ASSERT_TRUE(s.Home());
    auto st = s.h->State();
    EXPECT_EQ(st.Endpoint, s.sim->Endpoint());
    EXPECT_TRUE(st.Ready);
    EXPECT_EQ(st.LinkDetail, "");
    EXPECT_TRUE(st.AutoMode);
    // The catalogue is kept sorted by Name.
    EXPECT_TRUE(std::is_sorted(st.Locations.begin(), st.Locations.end(),
                               [](auto& a, auto& b) { return a.Name < b.Name; }));
    // The catalogue is saved asynchronously after the hello, so the test waits for the first save.
    ASSERT_TRUE(s.h->Until([&](const auto&) { return s.h->Saves() > 0; }));
    auto saved = s.h->LastSave();
    EXPECT_EQ(saved.AccountID, kAccount);
    EXPECT_EQ(saved.Locations.size(), st.Locations.size());
    EXPECT_FALSE(saved.LocationsAt.IsZero());

    // Fresh for 30 minutes unless forced.
    const size_t saves = s.h->Saves();
    // Unforced and still fresh, so nothing is fetched or saved. The forced load has saved by the
    // time it returns.
    s.h->c->LoadLocations(s.h->ctx, false);
    EXPECT_EQ(s.h->Saves(), saves);
    s.h->c->LoadLocations(s.h->ctx, true);
    EXPECT_EQ(s.h->Saves(), saves + 1);
    // At 29 minutes after the forced load the catalogue is still fresh. Two more minutes make 31,
    // so it is stale, and the save comes from the periodic tick rather than from a call.
    s.h->clock->Advance(29min);
    s.h->c->LoadLocations(s.h->ctx, false);
    EXPECT_EQ(s.h->Saves(), saves + 1);
    s.h->clock->Advance(2min);  // also the periodic refresh's tick
    ASSERT_TRUE(s.h->Until([&](const auto&) { return s.h->Saves() >= saves + 2; }));
}

TEST(ControllerSession, ConnectDisconnectToggleAndSelect) {
    Session s;
    ASSERT_TRUE(s.Home());
    auto& c = *s.h->c;
    // Replies and stream events fold in any order; the last word is the stream's.
    auto settled = [](std::string_view state) {
        return [state](const gui::app::State& st) { return st.Status.State == state && !st.Busy; };
    };
    // From disconnected with no stored country, Toggle connects in auto mode.
    c.Toggle(s.h->ctx);  // fastest: the service picks the country
    ASSERT_TRUE(s.h->Until(settled("connected")));
    auto st = s.h->State();
    EXPECT_FALSE(st.Landed.empty());
    // In auto mode the effective country is the one the tunnel landed in.
    EXPECT_EQ(st.EffectiveCountry().first.Code, st.Landed);

    // A new location while connected: the stored choice changes, and the tunnel moves there.
    c.Select(s.h->ctx, "DE");
    EXPECT_EQ(s.h->State().Selected, "DE");
    EXPECT_FALSE(s.h->State().AutoMode);
    ASSERT_TRUE(s.h->Until([](const auto& st) { return connectedIn(st, "DE"); }));
    // Joining the effect tasks ensures that the configuration write has reached the service before
    // it is read.
    s.h->tasks.JoinAll();
    EXPECT_EQ(configCountry(*s.sim), "DE");

    c.Toggle(s.h->ctx);
    ASSERT_TRUE(s.h->Until(settled("disconnected")));
    EXPECT_EQ(s.h->State().Landed, "");

    // While disconnected only the stored choice changes.
    c.Select(s.h->ctx, "FR");
    s.h->tasks.JoinAll();
    EXPECT_EQ(configCountry(*s.sim), "FR");
    EXPECT_EQ(s.h->State().Status.State, "disconnected");
    // Connect uses the stored choice, FR.
    c.Connect(s.h->ctx);
    EXPECT_TRUE(s.h->Until([](const auto& st) { return connectedIn(st, "FR"); }));

    // SetAuto clears the stored country (empty in the configuration) and keeps the tunnel up.
    c.SetAuto(s.h->ctx);
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Status.State == "connected" && !st.Busy; }));
    s.h->tasks.JoinAll();
    EXPECT_EQ(configCountry(*s.sim), "");
    EXPECT_TRUE(s.h->State().AutoMode);
}

TEST(ControllerSession, FailuresAreWordedAndUndone) {
    Session s;
    ASSERT_TRUE(s.Home());
    auto& c = *s.h->c;
    // The fault hits one request on that route: the second SetAutoReconnect below succeeds.
    ASSERT_TRUE(s.sim->Fault("fail", R"({"route":"POST /v1/vpn/connect","code":"engine_error","message":"x"})"));
    // Connect returns after the reply, so the worded error and the cleared Busy flag can be
    // checked at once.
    c.Connect(s.h->ctx);
    auto st = s.h->State();
    EXPECT_EQ(st.Error, "Couldn't bring the tunnel up. Check Settings for details.");
    EXPECT_FALSE(st.Busy);

    // The reconnect switch flips back with its sentence.
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.AutoReconnect; }));
    ASSERT_TRUE(s.sim->Fault("fail", R"({"route":"PATCH /v1/config","code":"rate_limited","message":"x"})"));
    // The failed write leaves the switch on and puts the setting's name in front of the worded
    // error; the repeat succeeds and the service stores false.
    c.SetAutoReconnect(s.h->ctx, false);
    st = s.h->State();
    EXPECT_TRUE(st.AutoReconnect);
    EXPECT_EQ(st.Error, "Auto-reconnect: Too many requests. Wait a moment and try again.");
    c.SetAutoReconnect(s.h->ctx, false);
    EXPECT_FALSE(s.h->State().AutoReconnect);
    auto doc = s.sim->Client().Config(s.h->ctx);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(ipc::ConfigBool(*doc, "vpn", "auto_reconnect"));

    // An "error" event is shown in words.
    ASSERT_TRUE(s.sim->Fault("event", R"({"type":"error","data":{"code":"rate_limited","message":"slow down"}})"));
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Error == "Too many requests. Wait a moment and try again."; }));

    // A failing disconnect stays "disconnecting" without Busy until the next status.
    c.Connect(s.h->ctx);
    // Traffic counters follow the "connected" status on the stream: once they arrived, no status is on its way.
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Status.Stats.RxBytes > 0; }));
    // With the connected status already in, the failed disconnect leaves "disconnecting" shown,
    // with Busy cleared and the conflict worded.
    ASSERT_TRUE(s.sim->Fault("fail", R"({"route":"POST /v1/vpn/disconnect","code":"conflict","message":"x"})"));
    c.Disconnect(s.h->ctx);
    st = s.h->State();
    EXPECT_EQ(st.Status.State, "disconnecting");
    EXPECT_FALSE(st.Busy);
    EXPECT_EQ(st.Error, "Korvane is busy with another request. Try again in a moment.");
}

TEST(ControllerSession, SignInDeniedThenApproved) {
    Session s(std::vector<std::string>{});
    // Signed out and without the onboarding flag, the route is onboarding.
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Route() == Route::RouteOnboarding; }));
    s.h->c->SeenOnboarding();
    // The second call changes nothing: there is still one save.
    s.h->c->SeenOnboarding();
    EXPECT_EQ(s.h->State().Route(), Route::RouteLogin);
    EXPECT_EQ(s.h->Saves(), 1u);
    EXPECT_TRUE(s.h->LastSave().SeenOnboarding);

    auto& c = *s.h->c;
    // StartLogin returns with the login pending and not busy, and has passed the verification URI
    // to the browser once.
    c.StartLogin(s.h->ctx);
    auto st = s.h->State();
    ASSERT_EQ(st.Login.Status, "pending");
    EXPECT_FALSE(st.Login.UserCode.empty());
    EXPECT_FALSE(st.LoginBusy);
    EXPECT_EQ(s.h->Opened(), std::vector<std::string>{st.Login.VerificationURI});
    // The simulator denies the sign-in, and the denial reaches the state through the stream.
    ASSERT_TRUE(s.sim->Fault("/login/deny"));
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Login.Status == "denied"; }));
    EXPECT_EQ(s.h->State().Error, "The sign-in was declined in the browser.");

    // A browser that cannot open leaves the sign-in pending with the copy-the-link sentence.
    s.h->browserError = base::New("no browser");
    c.StartLogin(s.h->ctx);
    EXPECT_EQ(s.h->State().Login.Status, "pending");
    EXPECT_EQ(s.h->State().Error, "Couldn't open your browser. Copy the link below instead.");

    // Approval signs the user in and clears the error; CancelLogin afterwards empties the login
    // status.
    ASSERT_TRUE(s.sim->Fault("/login/approve"));
    ASSERT_TRUE(s.Home());
    EXPECT_EQ(s.h->State().Error, "");
    c.CancelLogin(s.h->ctx);
    EXPECT_EQ(s.h->State().Login.Status, "");
}

// Moving the clock also ticks the status resynchronisation, whose reply may land after later events; this
// test therefore gets a service of its own.
TEST(ControllerSession, PendingSignInExpiresByTheClock) {
    Session s(std::vector<std::string>{});
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Link == LinkPhase::LinkLive; }));
    auto& c = *s.h->c;
    c.StartLogin(s.h->ctx);
    auto st = s.h->State();
    ASSERT_EQ(st.Login.Status, "pending");
    EXPECT_EQ(st.Error, "");
    // One jump takes the clock 5 s past the expiry.
    s.h->clock->Advance(st.Login.ExpiresAt.Sub(s.h->clock->Now()) + 5s);
    // The clock task ticks once per second of its own; keep time moving until a tick has seen the expiry.
    bool expired = false;
    // 50 rounds of 200 ms bound the real wait to about 10 s while the clock moves 50 s.
    for (int i = 0; i < 50 && !expired; ++i) {
        s.h->clock->Advance(1s);
        expired = s.h->Until([](const auto& st) { return st.Login.Status == "expired"; }, 200ms);
    }
    ASSERT_TRUE(expired);
    EXPECT_EQ(s.h->State().Error, "That sign-in request expired. Start a new one.");
}

TEST(ControllerSession, AdoptsASignInStartedElsewhereAndReconcilesAfterARestart) {
    auto sim = startSim();
    ASSERT_TRUE(sim);
    // Started through the service's client, not the controller, so the controller must adopt the
    // sign-in and must not open a browser.
    auto started = sim->Client().Login(base::Background());  // as the command-line tool would
    ASSERT_TRUE(started);
    // SeenOnboarding is set, so the pending sign-in is shown without the onboarding screen first.
    Harness h(sim->Endpoint(), gui::prefs::Prefs{.SeenOnboarding = true, .Locations = {}, .LocationsAt = {}, .AccountID = ""});
    h.Start();
    ASSERT_TRUE(h.Until([&](const auto& st) { return st.Login.UserCode == started->UserCode; }));
    EXPECT_EQ(h.State().Login.Status, "pending");
    EXPECT_EQ(h.Opened().size(), 0u);

    // The service restarts and forgets the sign-in: the stream is lost, comes back after a second, and the
    // periodic check turns the sign-in into "failed".
    ASSERT_TRUE(sim->Fault("restart"));
    ASSERT_TRUE(h.Until([](const auto& st) { return st.Link == LinkPhase::LinkDown; }));
    EXPECT_EQ(h.State().Route(), Route::RouteUnreachable);
    // Waits until the restarted simulator is ready before the back-off wait is ended.
    ASSERT_FALSE(sim->WaitReady());
    // The first back-off wait is 1 s; moving the clock by that much starts the reconnect.
    ASSERT_TRUE(h.clock->AwaitWait([](const auto& w) { return w.signalled && w.length == 1s; }));
    h.clock->Advance(1s);
    ASSERT_TRUE(h.Until([](const auto& st) { return st.Link == LinkPhase::LinkLive; }));
    // Right after relinking the sign-in is still shown as pending; it becomes "failed" only after
    // a periodic check, which needs 30 s on the clock.
    EXPECT_EQ(h.State().Login.Status, "pending");
    h.clock->Advance(30s);
    ASSERT_TRUE(h.Until([](const auto& st) { return st.Login.Status == "failed"; }));
    EXPECT_EQ(h.State().Error, "Sign-in couldn't be completed. Try again.");
}

TEST(ControllerSession, StreamLostAndRecoveredWithoutUserAction) {
    Session s;
    ASSERT_TRUE(s.Home());
    // Retry does nothing while the link is live.
    s.h->c->Retry();  // live: nothing changes
    EXPECT_EQ(s.h->State().Link, LinkPhase::LinkLive);
    // Ending the stream takes the link down with its own detail; after the 1 s back-off the
    // controller relinks by itself and clears the detail.
    ASSERT_TRUE(s.sim->Fault("end"));
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Link == LinkPhase::LinkDown; }));
    EXPECT_EQ(s.h->State().LinkDetail, "Lost the connection to Korvane's background service.");
    EXPECT_EQ(s.h->State().Route(), Route::RouteUnreachable);
    ASSERT_TRUE(s.h->clock->AwaitWait([](const auto& w) { return w.signalled && w.length == 1s; }));
    s.h->clock->Advance(1s);
    ASSERT_TRUE(s.h->Until(home));
    EXPECT_EQ(s.h->State().LinkDetail, "");
}

TEST(ControllerSession, LogoutDisconnectsFirstAndKeepsOnboarding) {
    // SeenOnboarding is set, so after logout the route is login rather than onboarding.
    Session s({"--signed-in"}, gui::prefs::Prefs{.SeenOnboarding = true, .Locations = {}, .LocationsAt = {}, .AccountID = ""});
    ASSERT_TRUE(s.Home());
    auto& c = *s.h->c;
    c.Connect(s.h->ctx);
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Status.State == "connected"; }));

    // A failed disconnect stops the logout: the error is worded and the account stays signed in.
    ASSERT_TRUE(s.sim->Fault("fail", R"({"route":"POST /v1/vpn/disconnect","code":"internal_error","message":"x"})"));
    c.Logout(s.h->ctx);
    EXPECT_EQ(s.h->State().Error, "Something went wrong inside Korvane.");
    EXPECT_TRUE(s.h->State().Status.Authenticated);

    // The repeat succeeds because the fault hits one request. Saved preferences keep only
    // SeenOnboarding, with the catalogue, account and timestamp cleared.
    c.Logout(s.h->ctx);
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Route() == Route::RouteLogin; }));
    auto st = s.h->State();
    EXPECT_EQ(st.Status.State, "disconnected");
    EXPECT_TRUE(st.Locations.empty());
    EXPECT_EQ(st.Error, "");
    auto saved = s.h->LastSave();
    EXPECT_TRUE(saved.SeenOnboarding);
    EXPECT_TRUE(saved.Locations.empty());
    EXPECT_TRUE(saved.AccountID.empty());
    EXPECT_TRUE(saved.LocationsAt.IsZero());
}

TEST(ControllerSession, CatalogueOfAnotherAccountIsDroppedAndRefetched) {
    // The cached catalogue is fresh, but it belongs to another account.
    gui::prefs::Prefs cached{.SeenOnboarding = true, .Locations = {{"ZZ", "Nowhere"}}, .LocationsAt = base::Time::Now(),
                             .AccountID = "someone-else"};
    auto sim = startSim({"--signed-in"});
    ASSERT_TRUE(sim);
    Harness h(sim->Endpoint(), cached);
    // Before Start the cached catalogue is already in the state.
    EXPECT_EQ(h.State().Locations, (std::vector<gui::app::Country>{{"ZZ", "ZZ"}}));  // shown before the service answers
    h.Start();
    ASSERT_TRUE(h.Until([](const auto& st) { return home(st) && st.Locations.size() > 1; }));
    // After the hello the account doesn't match, so the catalogue is fetched again and saved under
    // kAccount.
    ASSERT_TRUE(h.Until([&](const auto&) { return h.LastSave().AccountID == kAccount; }));
    EXPECT_FALSE(h.LastSave().Locations.empty());
}

TEST(ControllerSession, UpdateCheckAndInstallWithARealRestart) {
    Session s({"--signed-in", "--latest", "v2.3.0"});
    ASSERT_TRUE(s.Home());
    auto& c = *s.h->c;
    // CheckUpdate returns with its result: the simulator's latest version is the one running, so
    // the note says so.
    c.CheckUpdate(s.h->ctx);
    EXPECT_EQ(s.h->State().UpdateNote, "You're on the newest version.");
    EXPECT_FALSE(s.h->State().UpdateBusy);

    // A no_update failure is worded into Error rather than into UpdateNote.
    ASSERT_TRUE(s.sim->Fault("fail", R"({"route":"POST /v1/update/check","code":"no_update","message":"x"})"));
    c.CheckUpdate(s.h->ctx);
    EXPECT_EQ(s.h->State().Error, "You're already on the newest version.");

    ASSERT_TRUE(s.sim->Fault("update", R"({"latest":"v9.9.9"})"));
    c.CheckUpdate(s.h->ctx);
    EXPECT_EQ(s.h->State().Update.Status, "available");
    EXPECT_TRUE(s.h->State().HasUpdate());

    // The simulator restarts to install, so the link drops, waits 1 s and comes back reporting the
    // new version.
    c.ApplyUpdate(s.h->ctx, true);
    EXPECT_EQ(s.h->State().UpdateNote, "Installing. Korvane will be back in a moment.");
    ASSERT_TRUE(s.h->Until([](const auto& st) { return st.Link == LinkPhase::LinkDown; }));
    ASSERT_FALSE(s.sim->WaitReady());
    ASSERT_TRUE(s.h->clock->AwaitWait([](const auto& w) { return w.signalled && w.length == 1s; }));
    s.h->clock->Advance(1s);
    ASSERT_TRUE(s.h->Until([](const auto& st) { return home(st) && st.Status.Version == "v9.9.9"; }));

    // In command mode the install finishes with a note telling the user what to run.
    ASSERT_TRUE(s.sim->Fault("update", R"({"latest":"v10.0.0","mode":"command"})"));
    c.ApplyUpdate(s.h->ctx, true);
    auto note = s.h->State().UpdateNote;
    EXPECT_TRUE(note.starts_with("Update installed. Finish it by running:\n")) << note;
}

TEST(ControllerSession, OpenURLRefusesAnythingButWebPages) {
    auto sim = startSim();
    ASSERT_TRUE(sim);
    // Built without Options and with a null opener, so OpenURL can only report a link it refuses.
    auto c = gui::app::Controller::New(sim->Endpoint(), nullptr, gui::prefs::Prefs{},
                                       [](const gui::prefs::Prefs&) { return base::Error(); });
    c->OpenURL("mailto:help@example.com");
    EXPECT_EQ(c->State().Error, "Couldn't open your browser. Visit mailto:help@example.com instead.");
    EXPECT_EQ(gui::app::openBrowser("file:///etc/passwd").Text(),
              "refusing to open \"file:///etc/passwd\": not an http(s) link");
    // The scheme check is case-sensitive: an upper-case HTTPS link is refused too.
    EXPECT_TRUE(gui::app::openBrowser("HTTPS://x").Text().starts_with("refusing"));
    // A sign-in link from a hostile service: a web prefix is not enough without a host, or with control
    // characters that would reach the handler's command line.
    for (const char* link : {"https://", "https:///etc/passwd", "https://[/", "http://?x", "https://a.example/\n--help",
                             "https://a.example/\x1b]0;x\x07"}) {
        // Each of these links gets the same refusal, with the link quoted.
        EXPECT_EQ(gui::app::openBrowser(link).Text(),
                  "refusing to open " + base::Quote(link) + ": not an http(s) link");
    }
}

}  // namespace
}  // namespace korvane::controllertest
