// The desktop application's snapshot: everything the window, the screens and the notification icon show, in
// one value. The controller owns the only live copy and changes it in its update functions; readers get
// copies. The folds below are pure: no locking, no I/O, no clock reads beyond the `now` they are given.
#pragma once

#include "base/time.h"
#include "ipc/records.h"

#include <string>
#include <utility>
#include <vector>

namespace korvane::gui::app {

// Phase of the link to the background service.
enum class LinkPhase {
    LinkStarting,  // looking for, setting up or starting the service; LinkDetail is the progress text
    LinkLive,      // the event stream is open and a status has arrived on it
    LinkDown,      // the last attempt failed or the stream was lost; LinkDetail is the reason
};

// The screen the shell shows, and the tooltip family of the notification icon.
enum class Route { RouteSplash, RouteUnreachable, RouteOnboarding, RouteLogin, RouteHome };

// One entry of the locations catalogue.
struct Country {
    std::string Code;  // upper-case ISO code
    std::string Name;  // display name

    friend bool operator==(const Country&, const Country&) = default;
};

// A country code as the catalogue holds it: surrounding white space removed, upper-cased.
std::string normaliseCode(std::string_view code);

// `code` normalised; `name`, or the country table's name for the code when it is empty (the code
// itself for a code missing from the table).
Country NewCountry(std::string_view code, std::string_view name);

// Sorts by Name, comparing bytes (so non-ASCII initials come after every ASCII name).
void sortCountries(std::vector<Country>& list);

// What a status fold found out; the controller acts on it (effects).
struct statusFlags {
    bool hello = false;           // the fold was of the stream's greeting
    bool authed = false;          // the new status says authenticated
    bool signedIn = false;        // the user became authenticated by this status
    bool signedOut = false;       // the user stopped being authenticated by this status
    bool accountChanged = false;  // a different account than the one the cached catalogue belongs to

    friend bool operator==(const statusFlags&, const statusFlags&) = default;
};

struct State {
    LinkPhase Link = LinkPhase::LinkStarting;
    std::string LinkDetail;  // progress while starting, the reason when down, empty when live
    std::string Endpoint;    // "scheme:address" of the most recent live link; never cleared
    bool Ready = false;      // a first outcome arrived (a status, or a failure to reach the service)
    ipc::Status Status;      // the last status, whole
    ipc::LoginState Login;   // the sign-in in progress or its outcome; zero means none
    ipc::UpdateState Update;
    std::vector<Country> Locations;  // sorted by name
    base::Time LocationsAt;          // when the catalogue was fetched; zero when never
    bool LocationsLoading = false;     // a first fetch runs (no catalogue yet)
    bool LocationsRefreshing = false;  // a refetch runs while a catalogue is shown
    std::string LocationsError;        // shown instead of an empty catalogue
    std::string Selected;              // the code the user chose; empty when none
    bool AutoMode = false;             // the service picks the fastest location
    std::string Landed;                // the code the tunnel actually uses
    bool AutoReconnect = false;        // mirror of the service's reconnect-after-drop preference
    std::string Error;                 // the one error sentence shown; empty when none
    bool LoginBusy = false;            // a sign-in start request is in flight
    bool Busy = false;                 // a connect or disconnect awaits a settling status
    bool SeenOnboarding = false;
    bool UpdateBusy = false;           // an update check or install is in flight
    std::string UpdateNote;            // result sentence of the last update action

    // The screen to show: splash until ready, unreachable unless live, home when signed in, then login once
    // onboarding was seen, else onboarding.
    app::Route Route() const;
    // The tunnel is "connected" or "reconnecting".
    bool Connected() const;
    // The tunnel is "connecting" or "disconnecting".
    bool Busying() const;
    // A sign-in is pending or the tunnel is anything but idle: the one-second clock redraws.
    bool NeedsClock() const;
    // An update is available or a restart is pending.
    bool HasUpdate() const;
    // Landed in automatic mode, else Selected; looked up in the catalogue, or named from the country table.
    // False when that code is empty.
    std::pair<Country, bool> EffectiveCountry() const;

    // A pending sign-in whose expiry is known and lies more than 5 seconds before `now`.
    bool loginExpired(const base::Time& now) const;
    // Folds a status record; `cachedAccount` is the account the cached catalogue belongs to.
    statusFlags applyStatus(const ipc::Status& status, bool hello, const std::string& cachedAccount);
    // Drops Selected (back to automatic) when a loaded catalogue lacks it.
    void reconcileSelection();
    // Empties the catalogue and its error; leaves the loading flags alone.
    void dropLocations();
    // Stores a sign-in state and sets Error from its outcome.
    void applyLogin(const ipc::LoginState& login);
    // Fastest in automatic mode, else the selected country.
    ipc::ConnectRequest connectRequest() const;
};

// The id of the status's account; empty when it carries none.
std::string accountID(const ipc::Status& status);

// A sign-in state holding only `status` ("expired" for the clock's verdict, "pending" before the code is known).
ipc::LoginState loginWith(std::string_view status);

// The snapshot of a controller before anything happened.
State initialState();

}  // namespace korvane::gui::app
