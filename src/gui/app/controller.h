// The desktop application's model object. It owns the snapshot (State), the link to the background service,
// the in-memory preferences and the observers to wake on every change. Four worker threads keep it current:
// the connection loop (supervisor, link, event stream), a status resynchronisation every 30 s, a one-second
// clock for counters and sign-in expiry, and a catalogue refresh every 30 minutes. User actions are methods
// that run to completion on the caller's thread: an optimistic change first, then one request on the current
// link, then the answer folded in or one friendly sentence in Error. The short tasks it starts itself (the
// effects of a fold, the requests of Select and SetAuto) run in its own task group under a context that
// Close cancels, and Close waits for them.
//
// Locks: `mu` (reader/writer) guards the snapshot, the live link and the counters; `wakeMu` the observers;
// `prefsMu` the preferences. None is held during I/O or while observers run, and `prefsMu` is never held
// together with `mu`, so observers may call State() and remove themselves.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "gui/app/clock.h"
#include "gui/app/state.h"
#include "gui/app/tasks.h"
#include "gui/prefs/prefs.h"
#include "gui/supervisor/supervisor.h"
#include "ipc/client.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane::gui::app {

// Opens a URL in the user's browser.
using Browser = std::function<base::Error(const std::string& url)>;
// Persists the preferences.
using SavePrefs = std::function<base::Error(const prefs::Prefs&)>;

// Seams for tests and tools; every member may be left empty for the program's own behaviour.
struct Options {
    std::shared_ptr<Clock> clock;                     // default: the system clock
    std::shared_ptr<supervisor::Reacher> supervisor;  // default: a Supervisor for the endpoint
    // Runs a short task (an effect of a fold, or the tasks of Select and SetAuto); default: a thread of the
    // controller's own task group, which Close waits for. A caller that replaces it waits for its tasks itself.
    std::function<void(std::function<void()>)> spawn;
    // Builds the link's client; default: ipc::NewClient.
    std::function<ipc::Client(const ipc::Endpoint&, const std::string& token, std::chrono::nanoseconds timeout)> newClient;
};

// Opens only web pages (a link beginning with "http://" or "https://", with a host and no control
// characters), through the system's URL handler. Errors: "refusing to open %q: not an http(s) link";
// "open a browser: %w".
base::Error openBrowser(const std::string& url);

class Controller : public std::enable_shared_from_this<Controller> {
public:
    // Builds a controller for the command-line endpoint (empty: discover it). `browser`, `prefs` and `savePrefs`
    // may be empty: the system browser, the preferences file, prefs::Prefs::Save. Reads the preferences and
    // builds the first snapshot; starts nothing.
    static std::shared_ptr<Controller> New(std::string endpoint, Browser browser = {},
                                           std::optional<prefs::Prefs> prefs = std::nullopt, SavePrefs savePrefs = {},
                                           Options options = {});
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Starts the four worker threads under a cancellable child of ctx. Called once.
    void Start(const base::Context& ctx);
    // Cancels the workers and the tasks the controller started, and waits for them; afterwards none of them
    // runs. Tasks of actions started by the caller are the caller's to wait for.
    void Close();

    // A copy of the snapshot.
    app::State State() const;
    // Registers an observer, called (on any thread, after the locks are released) after every change of the
    // snapshot. Returns its removal; removing twice is harmless. An empty `fn` registers nothing.
    std::function<void()> AddWindow(std::function<void()> fn);
    // While the link is not live: shows "Looking for…" and cuts the current back-off wait short. Nothing while
    // it is live.
    void Retry();
    // Empty Error, or UpdateNote; they need no link.
    void ClearError();
    void ClearUpdateNote();

    // The actions below run on the caller's thread. Those that send a request do nothing at all while no link
    // is live (nothing is shown or changed), and a failed request leaves one friendly sentence in Error.

    // Tunnel and preferences.
    // Connects when the tunnel is "disconnected" or "error", disconnects when it is "connected",
    // "connecting" or "reconnecting"; does nothing while Busy (a connect or disconnect is in flight) and in
    // any other state.
    void Toggle(const base::Context& ctx);
    // Clears Error, shows Busy and "connecting" at once, then asks for the selected country (fastest in
    // automatic mode) and folds the reply. It does not look at Busy: Toggle is the guarded way in. On failure
    // the state goes back to "disconnected" and Busy is cleared.
    void Connect(const base::Context& ctx);
    // Shows Busy and "disconnecting" at once, then asks for the tunnel to go down and folds the reply. It does
    // not look at Busy. On failure Busy is cleared and "disconnecting" stays until the next status.
    void Disconnect(const base::Context& ctx);
    // Chooses a catalogue country (a normalised code): shown at once, even with no live link. With a live link
    // a task of its own stores it with the service (on failure Error says why and the stored choice is read
    // back), and when the tunnel is up or coming up another task reconnects there. Choosing the country
    // already chosen does nothing. Busy is not consulted.
    void Select(const base::Context& ctx, const std::string& code);
    // Back to the fastest location, as Select does; nothing when automatic mode is on already.
    void SetAuto(const base::Context& ctx);
    // Reads the service's stored country and reconnect preference; a choice the user made while it ran is
    // kept. A failed read changes nothing and shows nothing.
    void LoadConfig(const base::Context& ctx);
    // Shows the new value at once and stores it with the service; on failure the old value comes back and
    // Error says why. Nothing when the value does not change.
    void SetAutoReconnect(const base::Context& ctx, bool on);

    // Sign-in, account and updates.
    // Nothing while a sign-in request is in flight (LoginBusy). Shows a pending sign-in at once, asks the
    // service for one, then shows its code and opens its page in the browser (when that fails, Error says to
    // copy the link). On failure, or when the link changed meanwhile, no sign-in is left shown.
    void StartLogin(const base::Context& ctx);
    // Asks the service to drop its pending sign-in (its answer is ignored) and clears the one shown, even
    // while a sign-in request is in flight.
    void CancelLogin(const base::Context& ctx);
    // Shows a sign-in that the service holds pending (started elsewhere or before a restart), unless one of
    // ours is in flight or shown. Failures are silent.
    void AdoptLogin(const base::Context& ctx);
    // Disconnects first when the tunnel is up or Busy, then signs out, starts a fresh link and forgets the
    // cached catalogue. A failed request stops there. Busy is not consulted.
    void Logout(const base::Context& ctx);
    // Records that onboarding was seen and saves the preferences once; needs no link.
    void SeenOnboarding();
    // Asks the service whether an update exists, with UpdateBusy shown meanwhile (it does not look at
    // UpdateBusy); the answer or the failure is shown only while the same link is live.
    void CheckUpdate(const base::Context& ctx);
    // Installs the update on a client of its own with a 30-minute limit, UpdateBusy meanwhile (not consulted
    // first). The outcome is shown on whatever link is live by then: the service may restart to finish.
    void ApplyUpdate(const base::Context& ctx, bool restart);
    // Opens the page in the browser; when that fails, Error names the address to visit. Needs no link.
    void OpenURL(const std::string& url);

    // Fetches the catalogue unless signed out, a fetch runs, or (unless forced) it is younger than 30 minutes.
    // A failure shows in LocationsError only while no catalogue is shown.
    void LoadLocations(const base::Context& ctx, bool force);

private:
    struct link {
        ipc::Client client;
        std::string token;
        uint64_t gen;
    };
    using linkRef = std::shared_ptr<const link>;

    Controller(std::string endpoint, Browser browser, SavePrefs savePrefs, Options options);

    // Snapshot changes.
    void update(const std::function<void(app::State&)>& fn);
    bool updateFrom(const linkRef& l, const std::function<void(app::State&)>& fn);
    void invalidate();
    linkRef currentLink() const;
    prefs::Prefs prefsCopy() const;
    void savePrefs(const prefs::Prefs& p);
    // Starts task under a child of ctx that Close cancels too; nothing once Close has begun.
    void spawn(const base::Context& ctx, std::function<void(const base::Context&)> task);
    // Whether the calling thread is one of the controller's workers or tasks.
    bool ownThread() const;

    // Worker threads.
    void run(const base::Context& ctx);
    void resync(const base::Context& ctx);
    void clock(const base::Context& ctx);
    void watchLocations(const base::Context& ctx);
    struct waitResult {
        bool goOn;
        bool retried;
    };
    waitResult wait(const base::Context& ctx, std::chrono::nanoseconds d);
    linkRef newLink(const discover::Found& found);
    void setLive(const linkRef& l);
    base::Error stream(const base::Context& ctx, const linkRef& l);

    // Folds.
    void apply(std::string_view type, std::string_view data);
    void absorbEvent(const ipc::Status& status, bool hello);
    bool absorbReply(const linkRef& l, const ipc::Status& status);
    void effects(const statusFlags& flags);
    void rotate();

    // Action steps.
    void sendConnect(const base::Context& ctx, const linkRef& l, const ipc::ConnectRequest& request);
    void sendDisconnect(const base::Context& ctx, const linkRef& l);
    void reconnectTunnel(const base::Context& ctx);
    void setCountry(const base::Context& ctx, const std::string& code);
    void reconcileLogin(const base::Context& ctx, const linkRef& l);
    void saveLocations(const std::string& accountID, const std::vector<Country>& list);
    void clearCache();
    // A tunnel request failed: Error worded by Friendly, Busy cleared; a failed connect also turns
    // "connecting" back into "disconnected" (a failed disconnect keeps its state until the next status).
    void failTunnel(const base::Error& err, bool connecting);

    std::shared_ptr<supervisor::Reacher> sup;
    std::shared_ptr<Clock> clk;
    std::function<void(std::function<void()>)> spawnFn;
    std::function<ipc::Client(const ipc::Endpoint&, const std::string&, std::chrono::nanoseconds)> newClient;

    std::mutex wakeMu;
    std::map<uint64_t, std::function<void()>> wake;
    uint64_t wakeNext = 0;

    mutable std::shared_mutex mu;
    app::State state;
    linkRef live;
    uint64_t gen = 0;
    uint64_t selectionSeq = 0;

    Signal retry;
    Browser browser;

    mutable std::mutex prefsMu;
    prefs::Prefs prefsFile;
    SavePrefs savePrefsFn;

    base::CancelFunc cancel;
    std::vector<std::jthread> wg;
    // The tasks the controller starts, and the context they run under until Close.
    TaskGroup tasks;
    base::Context life;
    base::CancelFunc endLife;
};

// Catalogue entries from the preferences file: names from the country table (stored names are ignored), empty
// codes dropped, sorted by name.
std::vector<Country> cachedCountries(const std::vector<prefs::Location>& list);

}  // namespace korvane::gui::app
