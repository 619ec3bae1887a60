// The states of the screens a person meets on the way in (splash, unreachable, onboarding, sign-in) and of the
// settings page.
#include "screens.h"

#include <chrono>

namespace korvane::gallery {

namespace app = gui::app;
using namespace std::chrono_literals;
using T = gui::toolkit::FrameTime;
using gui::screen::Shell;

namespace {

// The service reachable, nobody signed in, the introduction seen.
app::State signedOut() {
    // Built from signedIn so every other field matches the signed-in previews; only the
    // authentication flag, the account and the locations are cleared.
    app::State s = signedIn();
    s.Status.Authenticated = false;
    s.Status.Account.reset();
    s.Locations.clear();
    return s;
}

// A sign-in waiting for approval, its code valid for 9 minutes 41 seconds more.
app::State pending(T t) {
    // A signed-out state with a sign-in in progress: status, code, address and expiry are filled
    // in.
    app::State s = signedOut();
    s.Login.Status = "pending";
    s.Login.UserCode = "38F6FC57";
    s.Login.VerificationURI = "https://korvane.app/device";
    // The expiry is counted from the frame time t, so a frame drawn at t sees 9 min 41.5 s
    // remaining.
    s.Login.ExpiresAt = at(t + 9min + 41s + 500ms);
    return s;
}

// A signed-in state with the link down. The previews below pass an empty endpoint for a service
// never reached and a filled one for a link that was lost.
app::State unreachable(std::string endpoint, std::string detail) {
    app::State s = signedIn();
    s.Link = app::LinkPhase::LinkDown;
    s.Endpoint = std::move(endpoint);
    s.LinkDetail = std::move(detail);
    return s;
}

// Signed in, with the installed and newest versions fixed and only the update status varying.
app::State update(std::string status) {
    app::State s = signedIn();
    s.Update.Status = std::move(status);
    s.Update.Current = "v2.3.1";
    s.Update.Latest = "v2.4.0";
    return s;
}

// Returns a setup step that turns the onboarding screen to page p, where 0 is the first page.
std::function<void(Shell&)> page(int p) {
    return [p](Shell& sh) { sh.OnboardingScreen().ShowPage(p); };
}

}  // namespace

// Each entry gives a name, a caption, a window width and height, a function building the state for
// frame time T, and an optional setup step applied to the Shell.
void AddEntryPreviews(std::vector<ScreenPreview>& v) {
    v.push_back({"splash", "before the first outcome: the boot dots step from left to right", 1120, 740,
                 [](T) { return app::initialState(); }, {}});
    v.push_back({"unreachable-first", "the service was never reached: the endpoint is not resolved", 1120, 740,
                 [](T) { return unreachable("", "Korvane's background service isn't running."); }, {}});
    v.push_back({"unreachable-lost", "the link that worked was lost", 1120, 740,
                 [](T) {
                     return unreachable("unix:/run/korvane/korvaned.sock",
                                        "Lost the connection to Korvane's background service.");
                 },
                 {}});
    // Shared by the four onboarding previews: signed out and with SeenOnboarding false, so only
    // the page and the window size differ between them.
    auto intro = [](T) {
        app::State s = signedOut();
        s.SeenOnboarding = false;
        return s;
    };
    v.push_back({"onboarding-1", "the introduction, first page: disguised as HTTPS", 1120, 740, intro, page(0)});
    v.push_back({"onboarding-2", "second page: no logs", 1120, 740, intro, page(1)});
    v.push_back({"onboarding-3", "third page: one click, the button reads Get started", 1120, 740, intro, page(2)});
    // The 910 by 540 window is smaller than the 1120 by 740 used elsewhere, which is what makes
    // the third page scroll.
    v.push_back({"onboarding-short", "the third page in a window too short for it: the page scrolls", 910, 540, intro, page(2)});

    v.push_back({"login-invite", "nobody signed in: the invitation", 1120, 740, [](T) { return signedOut(); }, {}});
    v.push_back({"login-invite-error", "the invitation after a declined sign-in", 1120, 740,
                 [](T) {
                     app::State s = signedOut();
                     s.Login.Status = "denied";
                     s.Error = "The sign-in was declined in the browser.";
                     return s;
                 },
                 {}});
    v.push_back({"login-pending", "waiting for approval, with the code, the countdown and the address", 1120, 740,
                 pending, {}});
    v.push_back({"login-copied", "the code just copied", 1120, 740, pending, [](Shell& sh) {
                     // Copied a second before every frame: it shows however long the frames take to come.
                     sh.Snapshot = [&sh, inner = sh.Snapshot] {
                         // The previous Snapshot is captured by value as inner, so the new one
                         // chains to the function it replaced rather than calling itself.
                         sh.LoginScreen().MarkCopied(gui::toolkit::FrameClock::now() - 1s);
                         return inner();
                     };
                 }});
    v.push_back({"login-no-browser", "the browser could not be opened: the address box carries the link", 1120, 740,
                 [](T t) {
                     app::State s = pending(t);
                     s.Login.VerificationURI = "http://127.0.0.1:34171/device";
                     s.Error = "Couldn't open your browser. Copy the link below instead.";
                     return s;
                 },
                 {}});
    // A 200-character code and a host of 2000 characters are far wider than the 1120-wide window,
    // to show they are cut.
    v.push_back({"login-long", "a code and a link from the service far too long to fit: cut, never overflowing", 1120, 740,
                 [](T t) {
                     app::State s = pending(t);
                     s.Login.UserCode = std::string(200, 'W');
                     s.Login.VerificationURI = "https://" + std::string(2000, 'w') + ".example/device";
                     return s;
                 },
                 {}});

    // One setup step reused by the settings previews: it opens the settings page.
    auto settings = [](Shell& sh) { sh.ShowSettings(); };
    v.push_back({"settings-signed-in", "the settings page of a signed-in account", 1120, 740,
                 [](T) {
                     app::State s = signedIn();
                     s.Update.Status = "current";
                     s.UpdateNote = "You're on the newest version.";
                     return s;
                 },
                 settings});
    v.push_back({"settings-guest", "a guest account: no Account section", 1120, 740,
                 [](T) {
                     app::State s = signedIn();
                     // An account with empty second and third fields and its flag set; together
                     // with the empty Version this gives the guest case the caption names.
                     s.Status.Account = ipc::Account{"guest-7", "", "", true};
                     s.Status.Version = "";
                     return s;
                 },
                 settings});
    v.push_back({"settings-update-available", "an update ready to install", 1120, 740, [](T) { return update("available"); },
                 settings});
    v.push_back({"settings-update-failed", "the update failed: the row and the error sentence", 1120, 740,
                 [](T) {
                     app::State s = update("failed");
                     s.Error = "The update couldn't be installed. Download the latest version from korvane.app.";
                     return s;
                 },
                 settings});
    v.push_back({"settings-signout-dialog", "the sign-out confirmation over the settings page", 1120, 740,
                 [](T) { return signedIn(); },
                 [](Shell& sh) {
                     // The page is shown before the dialog is opened, so the confirmation sits
                     // over the settings page.
                     sh.ShowSettings();
                     sh.SettingsScreen().ConfirmSignOut();
                 }});
    v.push_back({"settings-update-dialog", "the update confirmation over the settings page", 1120, 740,
                 [](T) { return update("available"); },
                 [](Shell& sh) {
                     sh.ShowSettings();
                     sh.SettingsScreen().ConfirmUpdate();
                 }});
}

}  // namespace korvane::gallery
