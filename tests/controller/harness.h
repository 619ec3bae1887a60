// A controller under test: a hand-moved clock, tasks that are joined before the controller goes away,
// recorded preference saves and browser calls, and waits for a condition on the snapshot.
#pragma once

#include "gui/app/controller.h"
#include "gui/app/tasks.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane::controllertest {

using namespace std::chrono_literals;

struct Harness {
    std::shared_ptr<gui::app::ManualClock> clock = std::make_shared<gui::app::ManualClock>(base::Time::Now());
    gui::app::TaskGroup tasks;  // the controller's effect tasks, joined at the end of a test
    std::mutex mu;
    std::condition_variable changed;
    std::vector<gui::prefs::Prefs> saves;  // every preferences save, in order
    std::vector<std::string> opened;       // every URL given to the browser
    base::Error browserError;              // what the browser answers
    std::shared_ptr<gui::app::Controller> c;
    std::function<void()> removeObserver;
    base::Context ctx = base::Background();

    // A controller for `endpoint` with `prefs` (nothing is read from or written to the real file).
    explicit Harness(std::string endpoint, gui::prefs::Prefs prefs = {},
                     std::shared_ptr<gui::supervisor::Reacher> supervisor = nullptr) {
        gui::app::Options options;
        options.clock = clock;
        options.supervisor = std::move(supervisor);
        options.spawn = tasks.Spawner();
        c = gui::app::Controller::New(
            std::move(endpoint),
            [this](const std::string& url) {
                std::lock_guard lock(mu);
                opened.push_back(url);
                return browserError;
            },
            std::move(prefs),
            [this](const gui::prefs::Prefs& p) {
                std::lock_guard lock(mu);
                saves.push_back(p);
                changed.notify_all();
                return base::Error();
            },
            options);
        removeObserver = c->AddWindow([this] {
            std::lock_guard lock(mu);
            changed.notify_all();
        });
    }
    ~Harness() {
        removeObserver();
        c->Close();
        tasks.JoinAll();
    }
    void Start() { c->Start(ctx); }

    gui::app::State State() const { return c->State(); }

    // Waits (really) until `pred` holds for the snapshot; false after `limit`.
    bool Until(const std::function<bool(const gui::app::State&)>& pred, std::chrono::milliseconds limit = 10s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mu);
        for (;;) {
            lock.unlock();
            bool ok = pred(c->State());
            lock.lock();
            if (ok) return true;
            if (changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + 20ms)) ==
                    std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= deadline) {
                lock.unlock();
                return pred(c->State());
            }
        }
    }
    size_t Saves() {
        std::lock_guard lock(mu);
        return saves.size();
    }
    gui::prefs::Prefs LastSave() {
        std::lock_guard lock(mu);
        return saves.empty() ? gui::prefs::Prefs{} : saves.back();
    }
    std::vector<std::string> Opened() {
        std::lock_guard lock(mu);
        return opened;
    }
};

inline bool home(const gui::app::State& s) { return s.Route() == gui::app::Route::RouteHome; }

}  // namespace korvane::controllertest
