#include "app.h"

#include "gui/app/clock.h"
#include "gui/app/controller.h"
#include "gui/app/tasks.h"
#include "gui/screen/shell.h"
#include "gui/tray/tray.h"
#include "log.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane::guientry {

namespace {

namespace app = gui::app;
namespace toolkit = gui::toolkit;

// Wakes a waiting thread when any of the things it watches happened. Shared with the callbacks that poke
// it, so a late callback never outlives it.
class Waker {
public:
    void Poke() {
        std::lock_guard lock(mu_);
        poked_ = true;
        cv_.notify_all();
    }
    // Waits for a poke since the last Wait.
    void Wait() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return poked_; });
        poked_ = false;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool poked_ = false;
};

// A waker poked when stop ends or open fires, for as long as the returned registrations live.
struct Watch {
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
    base::CancelRegistration stopped;
    std::shared_ptr<void> opened;
    Watch(const base::Context& stop, app::Signal& open)
        : stopped(stop.OnCancel([w = waker] { w->Poke(); })), opened(open.Watch([w = waker] { w->Poke(); })) {}
};

// Waits for the first of stop ending (false) and a signal in open (true).
bool awaitOpen(const base::Context& stop, app::Signal& open) {
    Watch watch(stop, open);
    for (;;) {
        if (stop.Done()) return false;
        if (open.Take()) return true;
        watch.waker->Wait();
    }
}

// One window: open it, redraw it on every change of the snapshot, raise it on an open signal, close it
// when stop ends, and return once it is gone with the error it ended with.
base::Error window(const base::Context& stop, app::Controller& ctl, gui::screen::Shell& shell, app::Signal& open,
                   MainLoop& loop) {
    toolkit::WindowOptions opts;
    opts.Title = "Korvane";
    opts.Width = 1120;
    opts.Height = 740;
    opts.MinWidth = 910;
    opts.MinHeight = 620;
    opts.Text = &shell.Th.Shaper;
    bool first = true;
    auto frame = [&shell, &first](toolkit::LayoutContext gtx) {
        if (std::exchange(first, false)) shell.Th.Prepare(gtx.Metric);
        shell.Layout(gtx, gtx.Now);
    };
    auto opened = loop.Open(opts, frame);
    if (!opened) return opened.error();
    std::shared_ptr<WindowRef> win = *opened;
    std::function<void()> removeRedraw = ctl.AddWindow([win] { win->Invalidate(); });

    Watch watch(stop, open);
    std::atomic<bool> ended = false;
    std::thread watcher([&] {
        for (;;) {
            if (ended) return;
            if (stop.Done()) {
                win->Close();
                return;
            }
            if (open.Take()) win->Raise();  // a window is shown: an open request only raises it
            watch.waker->Wait();
        }
    });
    base::Error err = win->Wait();
    removeRedraw();
    ended = true;
    watch.waker->Poke();
    watcher.join();
    // The next window bakes its own glyphs: nothing of this one's GPU state is kept.
    shell.Th.Shaper.Release();
    return err;
}

}  // namespace

base::Error run(const base::Context& ctx, gui::theme::Theme& th, const std::string& endpoint, MainLoop& loop) {
    std::shared_ptr<app::Controller> ctl = app::Controller::New(endpoint);
    ctl->Start(ctx);

    // Actions started from the window run until they end, or until the program does.
    app::TaskGroup actions;
    auto [actionsCtx, stopActions] = base::WithCancel(base::Background());
    std::unique_ptr<gui::screen::Shell> shell = gui::screen::NewShell(th, ctl);
    shell->Actions = {actions.Spawner(), actionsCtx};

    auto open = std::make_shared<app::Signal>();
    // The quit signal ends `stop`, and so does the end of the program's context.
    auto [stop, quit] = base::WithCancel(ctx);

    // The icon runs each handler on a task of its own and waits for them when it closes: a toggle still
    // waiting for the service ends with the program's actions.
    gui::tray::Handlers handlers{
        .Open = [open] { open->Fire(); },
        .Toggle = [ctl, ctx = actionsCtx] { ctl->Toggle(ctx); },
        .Quit = [quit] { quit(); },
    };
    std::shared_ptr<gui::tray::Tray> icon;
    std::function<void()> removeIcon = [] {};
    if (auto made = gui::tray::Tray::New(handlers); !made) {
        if (!base::Is(made.error(), gui::tray::ErrNoNotificationArea)) {
            logLine(fmt::format("korvane-gui: notification area: {}", made.error()));
        }
    } else {
        icon = std::move(*made);
        auto show = [icon, weak = std::weak_ptr(ctl)] {
            if (auto c = weak.lock()) icon->Set(gui::tray::ModelFor(c->State(), base::Time::Now()));
        };
        removeIcon = ctl->AddWindow(show);
        show();
    }

    auto cleanUp = [&] {
        removeIcon();
        stopActions();
        if (icon) icon->Close();
        ctl->Close();
        actions.JoinAll();
    };
    for (;;) {
        base::Error err = window(stop, *ctl, *shell, *open, loop);
        if (err || !icon || !awaitOpen(stop, *open)) {
            cleanUp();
            return err;
        }
    }
}

}  // namespace korvane::guientry
