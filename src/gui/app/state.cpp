/*
 * Builds the controller's snapshot and folds service records into it. applyStatus is the central
 * fold: it copies the status, updates Landed, handles sign-in, sign-out and account changes, and
 * returns statusFlags for the controller's effects. applyLogin turns sign-in outcomes into the
 * Error sentence. Route, EffectiveCountry and connectRequest derive what the screens show and what
 * a connect asks for from the same fields.
 */
#include "gui/app/state.h"

#include "base/gofmt.h"
#include "country/country.h"
#include "gui/app/errors.h"

#include <algorithm>

namespace korvane::gui::app {

namespace st = ipc::state;

std::string normaliseCode(std::string_view code) { return country::Normalise(code); }

Country NewCountry(std::string_view code, std::string_view name) {
    std::string c = normaliseCode(code);
    // An empty name is looked up from the normalised code, not the raw one.
    std::string n = name.empty() ? country::Name(c) : std::string(name);
    return Country{std::move(c), std::move(n)};
}

void sortCountries(std::vector<Country>& list) {
    // std::string compares by char, which is signed here; bytes must compare unsigned.
    std::stable_sort(list.begin(), list.end(), [](const Country& a, const Country& b) {
        return std::lexicographical_compare(a.Name.begin(), a.Name.end(), b.Name.begin(), b.Name.end(),
                                            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
}

std::string accountID(const ipc::Status& status) { return status.Account ? status.Account->ID : std::string(); }

ipc::LoginState loginWith(std::string_view status) {
    ipc::LoginState l;
    l.Status = std::string(status);
    return l;
}

// Automatic mode and reconnect start on until the service or the user says otherwise.
State initialState() {
    State s;
    s.Link = LinkPhase::LinkStarting;
    s.LinkDetail = std::string(text::Starting);
    s.AutoMode = true;
    s.AutoReconnect = true;
    return s;
}

// The checks run in order. For example, a signed-in status over a link that is down still shows
// the unreachable screen.
Route State::Route() const {
    if (!Ready) return Route::RouteSplash;
    if (Link != LinkPhase::LinkLive) return Route::RouteUnreachable;
    if (Status.Authenticated) return Route::RouteHome;
    if (SeenOnboarding) return Route::RouteLogin;
    return Route::RouteOnboarding;
}

bool State::Connected() const { return Status.State == st::Connected || Status.State == st::Reconnecting; }

bool State::Busying() const { return Status.State == st::Connecting || Status.State == st::Disconnecting; }

bool State::NeedsClock() const {
    return Login.Status == ipc::login::Pending || Connected() || Busying();
}

bool State::HasUpdate() const { return Update.Status == ipc::update::Available || Update.RestartPending; }

std::pair<Country, bool> State::EffectiveCountry() const {
    const std::string& code = AutoMode ? Landed : Selected;
    if (code.empty()) return {Country{}, false};
    for (const auto& c : Locations) {
        if (c.Code == code) return {c, true};
    }
    // A code missing from the catalogue still counts as found, named from the country table.
    return {NewCountry(code, ""), true};
}

bool State::loginExpired(const base::Time& now) const {
    if (Login.Status != ipc::login::Pending || Login.ExpiresAt.IsZero()) return false;
    // A grace of 5 seconds past ExpiresAt; an unknown (zero) expiry never expires here.
    return now > Login.ExpiresAt.Add(std::chrono::seconds(5));
}

statusFlags State::applyStatus(const ipc::Status& status, bool hello, const std::string& cachedAccount) {
    statusFlags f;
    f.hello = hello;
    f.authed = status.Authenticated;
    // Captured before Status is overwritten, so signedIn and signedOut compare old with new.
    const bool wasAuthed = Status.Authenticated;

    Status = status;
    if (status.Update) Update = *status.Update;
    // Other states, such as connecting, leave Landed as it was.
    if (status.State == st::Connected || status.State == st::Reconnecting) {
        Landed = status.Country;
    } else if (status.State == st::Disconnected || status.State == st::Error) {
        Landed.clear();
    }

    if (status.Authenticated) {
        // A pending sign-in is reset to none once authenticated.
        if (Login.Status == ipc::login::Pending) Login = ipc::LoginState{};
        // The greeting is not counted as a sign-in, so opening a link to an already signed-in
        // service is not treated as one.
        f.signedIn = !wasAuthed && !hello;
        std::string id = accountID(status);
        // Both ids must be known. A first sign-in with no cached account never counts as a change.
        if (!id.empty() && !cachedAccount.empty() && id != cachedAccount) {
            dropLocations();
            f.accountChanged = true;
        }
    } else {
        Selected.clear();
        Landed.clear();
        AutoMode = true;
        dropLocations();
        f.signedOut = wasAuthed;
    }

    // Error is only ever set here, never cleared; LastError is shown only while the state is an
    // error.
    if (std::string friendly = FriendlyState(status.LastError); !friendly.empty() && status.State == st::Error) {
        Error = std::move(friendly);
    }
    if (status.State != st::Connecting && status.State != st::Disconnecting) Busy = false;
    reconcileSelection();
    return f;
}

void State::reconcileSelection() {
    // An empty or unloaded catalogue keeps the selection, so a failed or pending fetch does not
    // reset the user's choice.
    if (!Ready || Selected.empty() || Locations.empty()) return;
    for (const auto& c : Locations) {
        if (c.Code == Selected) return;
    }
    Selected.clear();
    AutoMode = true;
}

void State::dropLocations() {
    Locations = {};
    LocationsAt = base::Time{};
    LocationsError.clear();
}

// Pending and other statuses leave Error untouched; Approved clears it.
void State::applyLogin(const ipc::LoginState& login) {
    Login = login;
    if (login.Status == ipc::login::Denied) {
        Error = std::string(text::LoginDenied);
    } else if (login.Status == ipc::login::Failed) {
        Error = std::string(text::LoginFailed);
    } else if (login.Status == ipc::login::Expired) {
        Error = std::string(text::LoginExpired);
    } else if (login.Status == ipc::login::Approved) {
        Error.clear();
    }
}

ipc::ConnectRequest State::connectRequest() const {
    if (AutoMode) return ipc::ConnectRequest{.Country = "", .Fastest = true};
    return ipc::ConnectRequest{.Country = Selected, .Fastest = false};
}

}  // namespace korvane::gui::app
