// The notification-area icon: the brand artwork with a green dot while the tunnel is up, a tooltip naming
// the state, a menu (open the window, connect or disconnect, quit), and the single-instance marker that a
// second start wakes.
#pragma once

#include "base/error.h"
#include "base/time.h"
#include "gui/app/state.h"

#include <functional>
#include <memory>
#include <string>

namespace korvane::gui::tray {

// What the icon and its menu do; each may be empty. Every handler runs on a task of its own.
struct Handlers {
    std::function<void()> Open;
    std::function<void()> Toggle;
    std::function<void()> Quit;
};

// What the icon shows: the tooltip, the green dot, the menu's second item and whether it is enabled.
struct Model {
    std::string Tip;
    bool Up = false;
    std::string Toggle;
    bool CanToggle = false;
    friend bool operator==(const Model&, const Model&) = default;
};

// "no notification area on this platform": New found nowhere to put the icon; the program runs
// window-only.
extern const base::Error ErrNoNotificationArea;

class Tray {
public:
    // Creates the icon and waits until it is shown or has failed.
    static base::Result<std::unique_ptr<Tray>> New(Handlers handlers);
    virtual ~Tray() = default;
    // Stores the model; the icon is updated only when it differs from the last one. Safe from any task.
    virtual void Set(const Model& model) = 0;
    // Removes the icon and returns once it is gone.
    virtual void Close() = 0;
};

// Asks an instance already running on this desktop to show its window. True when one was found (this
// process should then end); false when this is the first instance.
bool Wake();

// The icon's model for a snapshot: a pure function.
Model ModelFor(const app::State& state, base::Time now);

}  // namespace korvane::gui::tray
