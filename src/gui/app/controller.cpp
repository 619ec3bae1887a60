#include "gui/app/controller.h"

#include "gui/app/errors.h"

#include <algorithm>

namespace korvane::gui::app {

std::shared_ptr<Controller> Controller::New(std::string endpoint, Browser browser, std::optional<prefs::Prefs> p,
                                            SavePrefs savePrefs, Options options) {
    // The last owner may let go on one of the controller's own threads (an observer that held it for a
    // moment): that thread still has member code to run, so another thread waits for it and then frees.
    std::shared_ptr<Controller> c(
        new Controller(std::move(endpoint), std::move(browser), std::move(savePrefs), std::move(options)),
        [](Controller* p) {
            if (p->ownThread()) {
                std::thread([p] { delete p; }).detach();
            } else {
                delete p;
            }
        });
    // Preferences given by the caller replace the file, which is then not read at all.
    c->prefsFile = p ? std::move(*p) : prefs::Load();
    c->state = initialState();
    c->state.SeenOnboarding = c->prefsFile.SeenOnboarding;
    c->state.Locations = cachedCountries(c->prefsFile.Locations);
    c->state.LocationsAt = c->prefsFile.LocationsAt;
    return c;
}

Controller::Controller(std::string endpoint, Browser b, SavePrefs save, Options o)
    : sup(o.supervisor ? std::move(o.supervisor) : std::make_shared<supervisor::Supervisor>(std::move(endpoint))),
      clk(o.clock ? std::move(o.clock) : NewSystemClock()),
      spawnFn(o.spawn ? std::move(o.spawn) : [this](std::function<void()> f) { tasks.Go(std::move(f)); }),
      newClient(o.newClient ? std::move(o.newClient)
                            : [](const ipc::Endpoint& e, const std::string& token, std::chrono::nanoseconds t) {
                                  return ipc::NewClient(e, token, t);
                              }),
      browser(b ? std::move(b) : Browser(openBrowser)),
      savePrefsFn(save ? std::move(save) : SavePrefs([](const prefs::Prefs& p) { return p.Save(); })) {
    std::tie(life, endLife) = base::WithCancel(base::Background());
}

Controller::~Controller() { Close(); }

void Controller::Start(const base::Context& parent) {
    auto [ctx, c] = base::WithCancel(parent);
    cancel = c;
    wg.emplace_back([this, ctx] { run(ctx); });
    wg.emplace_back([this, ctx] { clock(ctx); });
    wg.emplace_back([this, ctx] { watchLocations(ctx); });
    wg.emplace_back([this, ctx] { resync(ctx); });
}

void Controller::Close() {
    if (cancel) cancel();
    endLife();
    // Called on a worker (an observer closing the controller), that worker is left for the destructor,
    // which never runs on one of these threads.
    std::erase_if(wg, [](std::jthread& t) {
        if (t.get_id() == std::this_thread::get_id()) return false;
        if (t.joinable()) t.join();
        return true;
    });
    tasks.Close();
}

bool Controller::ownThread() const {
    const auto me = std::this_thread::get_id();
    return tasks.Running() || std::ranges::any_of(wg, [me](const std::jthread& t) { return t.get_id() == me; });
}

app::State Controller::State() const {
    std::shared_lock lock(mu);
    return state;
}

std::function<void()> Controller::AddWindow(std::function<void()> fn) {
    if (!fn) return [] {};
    uint64_t id;
    {
        std::lock_guard lock(wakeMu);
        id = wakeNext++;
        wake.emplace(id, std::move(fn));
    }
    return [weak = weak_from_this(), id] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->wakeMu);
            self->wake.erase(id);
        }
    };
}

void Controller::Retry() {
    bool wasLive = false;
    update([&](app::State& s) {
        if (s.Link == LinkPhase::LinkLive) {
            wasLive = true;
            return;
        }
        s.Link = LinkPhase::LinkStarting;
        s.LinkDetail = std::string(text::Looking);
    });
    if (!wasLive) retry.Fire();
}

void Controller::ClearError() {
    update([](app::State& s) { s.Error.clear(); });
}

void Controller::ClearUpdateNote() {
    update([](app::State& s) { s.UpdateNote.clear(); });
}

void Controller::update(const std::function<void(app::State&)>& fn) {
    {
        std::unique_lock lock(mu);
        fn(state);
    }
    invalidate();
}

bool Controller::updateFrom(const linkRef& l, const std::function<void(app::State&)>& fn) {
    {
        std::unique_lock lock(mu);
        if (!l || l != live) return false;
        fn(state);
    }
    invalidate();
    return true;
}

void Controller::invalidate() {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(wakeMu);
        observers.reserve(wake.size());
        for (const auto& [id, fn] : wake) observers.push_back(fn);
    }
    for (const auto& fn : observers) fn();
}

Controller::linkRef Controller::currentLink() const {
    std::shared_lock lock(mu);
    return live;
}

prefs::Prefs Controller::prefsCopy() const {
    std::lock_guard lock(prefsMu);
    return prefsFile;
}

void Controller::savePrefs(const prefs::Prefs& p) {
    {
        std::lock_guard lock(prefsMu);
        prefsFile = p;
    }
    // A failed save is not shown: the in-memory copy stays authoritative for this run.
    (void)savePrefsFn(p);
}

void Controller::spawn(const base::Context& ctx, std::function<void(const base::Context&)> task) {
    // While the controller is being destroyed nothing new starts.
    auto self = weak_from_this().lock();
    if (!self || life.Done()) return;
    spawnFn([self = std::move(self), ctx, task = std::move(task)] {
        auto [both, cancelBoth] = base::WithCancel(ctx);
        base::CancelOnExit done(cancelBoth);
        auto closing = self->life.OnCancel(cancelBoth);
        task(both);
    });
}

}  // namespace korvane::gui::app
