/*
 * Builds the table of named screen previews: each pairs a window size in dp with a function that
 * makes a fixed application state from the preview's start time, plus an optional set-up step run
 * on the shell. signedIn is the shared base, and manual, connected and withUpdate each take a
 * state by value and return a changed copy, so a preview nests them, as in
 * connected(manual(signedIn(), "DE"), t, "DE"). ScreenPreviews builds the table once, on first
 * use. FindScreenPreview looks entries up by name, and PreviewShell builds a shell whose snapshot
 * is the state computed once at start.
 */
#include "screens.h"

#include <chrono>

namespace korvane::gallery {

namespace app = gui::app;
using namespace std::chrono_literals;

// Casts the frame time to nanosecond precision before handing it to FromSys; the result is the
// base every instant in a preview is measured from, such as when the connection started or when
// the next reconnect is due.
base::Time at(gui::toolkit::FrameTime t) {
    return base::Time::FromSys(std::chrono::time_point_cast<std::chrono::nanoseconds>(t));
}

// Signed in, the service reachable, the tunnel down, a catalogue loaded, automatic choice.
app::State signedIn() {
    app::State s = app::initialState();
    s.Ready = true;
    s.Link = app::LinkPhase::LinkLive;
    s.Endpoint = "unix:/run/korvane/korvaned.sock";
    s.SeenOnboarding = true;
    s.AutoMode = true;
    s.AutoReconnect = true;
    s.Status.State = "disconnected";
    s.Status.Authenticated = true;
    s.Status.Account = ipc::Account{"acct-1", "alex@example.com", "Alex Doe", false};
    s.Status.Version = "v2.3.1";
    // The codes need no particular order here, because sortCountries reorders the list once they
    // are all added; each one is built with an empty second argument to NewCountry.
    for (std::string_view code : {"AR", "AU", "AT", "BE", "BR", "CA", "CH", "CZ", "DE", "DK", "ES", "FI", "FR", "GB",
                                  "HK", "IE", "IN", "IT", "JP", "KR", "MX", "NL", "NO", "NZ", "PL", "PT", "RO", "SE",
                                  "SG", "TR", "UA", "US", "ZA", "CI", "CW", "AX"}) {
        s.Locations.push_back(app::NewCountry(code, ""));
    }
    app::sortCountries(s.Locations);
    return s;
}

namespace {

// Turns off automatic choice and pins the selection to code. Previews for a specific country apply
// this before connected.
app::State manual(app::State s, std::string code) {
    s.AutoMode = false;
    s.Selected = std::move(code);
    return s;
}

// Status.Country gets a copy of country before country is moved into Landed; reversing these two
// lines would leave Status.Country empty.
app::State connected(app::State s, gui::toolkit::FrameTime start, std::string country) {
    s.Status.State = "connected";
    s.Status.Country = country;
    s.Landed = std::move(country);
    // The connection is dated 1 h 23 min 45 s before the start, so the elapsed time shown starts
    // from that fixed duration, not from zero.
    s.Status.ConnectedAt = at(start - (1h + 23min + 45s));
    // 2621440 bytes is 2.5 × 1048576 and 577536 bytes is 564 × 1024, giving round figures in the
    // traffic display.
    s.Status.Stats.RxBytes = 2621440;
    s.Status.Stats.TxBytes = 577536;
    return s;
}

// Marks an update as available, with a later version than the v2.3.1 in signedIn.
app::State withUpdate(app::State s) {
    ipc::UpdateState u;
    u.Status = "available";
    u.Latest = "v2.4.0";
    s.Update = u;
    return s;
}

// Returns a set-up step that puts text in the shell's search editor. The text is moved into the
// closure, so the closure owns its own copy.
std::function<void(gui::screen::Shell&)> search(std::string text) {
    return [text = std::move(text)](gui::screen::Shell& sh) { sh.Search().Editor.SetText(text); };
}

// Each entry is {name, about, width, height, state, set-up}. A {} set-up leaves the function
// empty, and PreviewShell skips empty set-ups.
std::vector<ScreenPreview> build() {
    using T = gui::toolkit::FrameTime;
    std::vector<ScreenPreview> v;
    v.push_back({"home-disconnected", "signed in, not connected, automatic choice, an update available", 1120, 740,
                 [](T) { return withUpdate(signedIn()); }, {}});
    v.push_back({"home-connected", "protected in Germany, with traffic and the time connected", 1120, 740,
                 [](T t) { return connected(manual(signedIn(), "DE"), t, "DE"); }, {}});
    v.push_back({"home-connecting", "connecting to Germany", 1120, 740,
                 [](T) {
                     app::State s = manual(signedIn(), "DE");
                     s.Status.State = "connecting";
                     s.Busy = true;
                     return s;
                 },
                 {}});
    v.push_back({"home-reconnecting", "reconnecting, the next try a few seconds away", 1120, 740,
                 [](T t) {
                     app::State s = connected(manual(signedIn(), "DE"), t, "DE");
                     s.Status.State = "reconnecting";
                     // The next attempt is set 4.5 s after the preview's start time.
                     s.Status.Reconnect = ipc::Reconnect{2, at(t + 4500ms)};
                     return s;
                 },
                 {}});
    v.push_back({"home-error", "the connection failed, with the error banner", 1120, 740,
                 [](T) {
                     app::State s = manual(signedIn(), "FR");
                     s.Status.State = "error";
                     s.Error = "Couldn't bring the tunnel up. Check Settings for details.";
                     return s;
                 },
                 {}});
    v.push_back({"home-auto", "automatic choice, protected in the Netherlands", 1120, 740,
                 [](T t) { return connected(signedIn(), t, "NL"); }, {}});
    // The only difference from a plain signed-in preview is the 719 dp height.
    v.push_back({"home-compact", "the compact layout: 719 dp high", 1120, 719, [](T) { return signedIn(); }, {}});
    v.push_back({"sidebar-search", "the search \"de\"", 1120, 740, [](T) { return manual(signedIn(), "DE"); },
                 search("de")});
    v.push_back({"sidebar-nomatch", "a search that matches nothing", 1120, 740, [](T) { return signedIn(); },
                 search("zzz")});
    // This preview and the next two clear the catalogue and differ only in the loading flag or
    // error text, so the sidebar shows the empty, loading and failed cases.
    v.push_back({"sidebar-empty", "no catalogue", 1120, 740,
                 [](T) {
                     app::State s = signedIn();
                     s.Locations.clear();
                     return s;
                 },
                 {}});
    v.push_back({"sidebar-loading", "the first fetch running", 1120, 740,
                 [](T) {
                     app::State s = signedIn();
                     s.Locations.clear();
                     s.LocationsLoading = true;
                     return s;
                 },
                 {}});
    v.push_back({"sidebar-error", "the catalogue failed to load", 1120, 740,
                 [](T) {
                     app::State s = signedIn();
                     s.Locations.clear();
                     s.LocationsError = "Couldn't load locations. Check your connection and try again.";
                     return s;
                 },
                 {}});
    // Uses the same state as home-connected; the set-up that opens the disconnect confirmation is
    // the only difference.
    v.push_back({"disconnect-dialog", "the disconnect confirmation over the connected home screen", 1120, 740,
                 [](T t) { return connected(manual(signedIn(), "DE"), t, "DE"); },
                 [](gui::screen::Shell& sh) { sh.ConfirmDisconnect(); }});
    v.push_back({"settings", "the settings page", 1120, 740, [](T) { return withUpdate(signedIn()); },
                 [](gui::screen::Shell& sh) { sh.ShowSettings(); }});
    v.push_back({"unreachable", "the service cannot be reached", 1120, 740,
                 [](T) {
                     app::State s = signedIn();
                     s.Link = app::LinkPhase::LinkDown;
                     s.LinkDetail = "Korvane's background service isn't running.";
                     return s;
                 },
                 {}});
    // The entry screens are appended after the entries above, so --screens lists them last.
    AddEntryPreviews(v);
    return v;
}

}  // namespace

// The function-local static is built on the first call, and its initialisation is thread-safe.
// Because the vector then lives until exit, pointers that FindScreenPreview returns into it stay
// valid.
const std::vector<ScreenPreview>& ScreenPreviews() {
    static const std::vector<ScreenPreview> all = build();
    return all;
}

// A linear scan for an exact name match that returns the first hit, or null when nothing matches.
const ScreenPreview* FindScreenPreview(std::string_view name) {
    for (const ScreenPreview& p : ScreenPreviews()) {
        if (p.Name == name) return &p;
    }
    return nullptr;
}

// The shell gets no controller (nullptr). The state is computed once and captured by value, so
// every frame sees the same snapshot. The set-up runs after Snapshot is installed.
std::unique_ptr<gui::screen::Shell> PreviewShell(gui::theme::Theme& th, const ScreenPreview& p,
                                                 gui::toolkit::FrameTime start) {
    auto shell = gui::screen::NewShell(th, nullptr);
    shell->Snapshot = [state = p.State(start)] { return state; };
    if (p.Setup) p.Setup(*shell);
    return shell;
}

}  // namespace korvane::gallery
