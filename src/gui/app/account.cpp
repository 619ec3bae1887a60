// Sign-in, sign-out, onboarding, updates and web pages.
#include "gui/app/controller.h"

#include "base/gofmt.h"
#include "base/weblink.h"
#include "gui/app/errors.h"
#include "platform/browser.h"

namespace korvane::gui::app {

namespace {
using namespace std::chrono_literals;
constexpr auto kInstallTimeout = 30min;  // installing may take far longer than the link's request limit

// A login state with Pending status, used for the optimistic screen and as the base the service's
// code, address and expiry are copied into.
ipc::LoginState pendingLogin() { return loginWith(ipc::login::Pending); }
}  // namespace

void Controller::StartLogin(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    bool proceed = false;
    // The check and the claim of LoginBusy happen in one locked update, so of two concurrent calls
    // only one goes on to send a request.
    update([&](app::State& s) {
        if (s.LoginBusy) return;
        proceed = true;
        s.LoginBusy = true;
        s.Error.clear();
        s.Login = pendingLogin();  // the screen shows its approval state at once
    });
    if (!proceed) return;

    // The request runs with no lock held; LoginBusy keeps another StartLogin out meanwhile.
    auto answer = l->client.Login(ctx);
    if (!answer) {
        std::string sentence = Friendly(answer.error());
        update([&](app::State& s) {
            s.LoginBusy = false;
            s.Error = sentence;
            s.Login = {};
        });
        return;
    }
    // updateFrom applies the answer only while l is still the live link, so a code fetched over a
    // replaced link is not shown.
    const bool applied = updateFrom(l, [&](app::State& s) {
        s.LoginBusy = false;
        s.Login = pendingLogin();
        s.Login.UserCode = answer->UserCode;
        s.Login.VerificationURI = answer->VerificationURI;
        s.Login.ExpiresAt = answer->ExpiresAt;
    });
    if (!applied) {
        // The link went away meanwhile: leave no pending sign-in behind.
        update([](app::State& s) {
            s.LoginBusy = false;
            s.Login = {};
        });
        return;
    }
    // browser returns an error when it could not open the page; the code stays on screen and Error
    // tells the user to copy the link.
    if (browser(answer->VerificationURI)) {
        update([](app::State& s) { s.Error = std::string(text::BrowserCopyLink); });
    }
}

void Controller::CancelLogin(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    (void)l->client.CancelLogin(ctx);  // the service drops a sign-in it still holds by expiry
    update([](app::State& s) {
        s.Login = {};
        s.LoginBusy = false;
    });
}

void Controller::AdoptLogin(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    auto answer = l->client.LoginState(ctx);
    // Only a sign-in the service reports as Pending is adopted; a failed request or any other
    // status returns silently.
    if (!answer || answer->Status != ipc::login::Pending) return;
    updateFrom(l, [&](app::State& s) {
        // Re-checked under the lock: a StartLogin begun or shown during the request wins over the
        // adopted one.
        if (s.LoginBusy || s.Login.Status == ipc::login::Pending) return;
        s.Login = *answer;
    });
}

void Controller::reconcileLogin(const base::Context& ctx, const linkRef& l) {
    // A sign-in is followed here only while it is pending and no StartLogin request is in flight.
    auto waiting = [](const app::State& s) { return s.Login.Status == ipc::login::Pending && !s.LoginBusy; };
    {
        // Checked under a reader lock first, so no request is sent when nothing waits.
        std::shared_lock lock(mu);
        if (!waiting(state)) return;
    }
    auto answer = l->client.LoginState(ctx);
    if (!answer) return;
    updateFrom(l, [&](app::State& s) {
        // Checked again after the request, since CancelLogin, StartLogin or another fold may have
        // changed the sign-in meanwhile.
        if (!waiting(s)) return;
        const std::string& status = answer->Status;
        // The service holding no sign-in while ours was pending means it ended without success, so
        // it is shown as Failed with the LoginFailed text.
        if (status.empty() || status == ipc::login::None) {
            s.Login = loginWith(ipc::login::Failed);
            s.Error = std::string(text::LoginFailed);
        } else if (status == ipc::login::Pending) {
            // A newer sign-in replaced ours.
            if (!answer->UserCode.empty() && answer->UserCode != s.Login.UserCode) s.Login = *answer;
        } else {
            s.applyLogin(*answer);
        }
    });
}

void Controller::Logout(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    bool up;
    {
        std::shared_lock lock(mu);
        // Decided on this snapshot before any request; a tunnel that is up or busy must go down
        // before signing out.
        up = state.Connected() || state.Busying();
    }
    auto fail = [&](const base::Error& err) {
        std::string sentence = Friendly(err);
        updateFrom(l, [&](app::State& s) { s.Error = sentence; });
    };
    if (up) {
        // A failed disconnect stops here with its sentence in Error, so sign-out is not attempted
        // while the tunnel may still be up.
        if (auto down = l->client.Disconnect(ctx); !down) return fail(down.error());
    }
    if (auto err = l->client.Logout(ctx)) return fail(err);
    // Only after a successful sign-out is the link replaced and the cached catalogue, tied to the
    // old account, erased from the preferences.
    rotate();
    clearCache();
    update([](app::State& s) {
        s.Login = {};
        s.LoginBusy = false;
        s.Error.clear();
    });
}

void Controller::SeenOnboarding() {
    bool old = false;
    update([&](app::State& s) {
        old = s.SeenOnboarding;
        s.SeenOnboarding = true;
    });
    // Only the first change from false writes the preferences; later calls touch nothing on disk.
    if (old) return;
    auto p = prefsCopy();
    p.SeenOnboarding = true;
    savePrefs(p);
}

void Controller::CheckUpdate(const base::Context& ctx) {
    auto l = currentLink();
    if (!l) return;
    update([](app::State& s) {
        s.UpdateBusy = true;
        s.UpdateNote.clear();
    });
    auto answer = l->client.CheckUpdate(ctx);
    // UpdateBusy is cleared with update rather than updateFrom, so it resets even if the link
    // changed during the request; the answer or error is shown only on the same link.
    update([](app::State& s) { s.UpdateBusy = false; });
    if (!answer) {
        std::string sentence = Friendly(answer.error());
        updateFrom(l, [&](app::State& s) { s.Error = sentence; });
        return;
    }
    updateFrom(l, [&](app::State& s) {
        s.Update = *answer;
        if (answer->Status == ipc::update::Current) s.UpdateNote = std::string(text::UpToDate);
    });
}

void Controller::ApplyUpdate(const base::Context& ctx, bool restart) {
    auto l = currentLink();
    if (!l) return;
    // A separate client on the same endpoint and token but with kInstallTimeout, so the install is
    // not cut off by the link client's request limit.
    ipc::Client installer = newClient(l->client.Endpoint(), l->token, kInstallTimeout);
    update([](app::State& s) {
        s.UpdateBusy = true;
        s.UpdateNote.clear();
    });
    auto answer = installer.ApplyUpdate(ctx, ipc::UpdateApplyRequest{.Force = false, .Restart = restart});
    std::string sentence = answer ? std::string() : Friendly(answer.error());
    // Folded whatever link is live now: the service may have restarted to finish the update.
    update([&](app::State& s) {
        s.UpdateBusy = false;
        if (!answer) {
            s.Error = sentence;
            return;
        }
        s.Update = answer->State;
        // A restarting service gets the Installing note; otherwise a finishing command is shown if
        // the service returned one, else the note says the update applies after a restart.
        if (answer->Restarting) {
            s.UpdateNote = std::string(text::Installing);
        } else if (!answer->RestartCommand.empty()) {
            s.UpdateNote = fmt::format("{}\n{}", text::FinishByRunning, answer->RestartCommand);
        } else {
            s.UpdateNote = std::string(text::AfterRestart);
        }
    });
}

void Controller::OpenURL(const std::string& url) {
    if (!browser(url)) return;
    update([&](app::State& s) { s.Error = fmt::format("Couldn't open your browser. Visit {} instead.", url); });
}

base::Error openBrowser(const std::string& url) {
    // The service names the sign-in page: only a web page with a host is handed to the browser.
    auto link = base::ParseWebLink(url);
    if ((!url.starts_with("https://") && !url.starts_with("http://")) || !link || !base::IsWebPage(*link)) {
        return base::Errorf("refusing to open {}: not an http(s) link", base::Quote(url));
    }
    if (auto err = platform::OpenURL(url)) return base::Wrap(err, "open a browser: {}", err);
    return {};
}

}  // namespace korvane::gui::app
