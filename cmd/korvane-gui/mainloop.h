// The main thread's part of the program. Windows and their GPU contexts may exist only on the main thread,
// while the application runs on a task of its own: the application asks the main loop to open a window,
// gets a handle for the requests that are safe from any thread (redraw, close, raise), and waits for the
// window to end. Each window is created, run and destroyed whole on the main thread, so nothing of it
// survives its closing; the next one starts afresh.
#pragma once

#include "base/error.h"
#include "gui/toolkit/window.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace korvane::guientry {

// One window opened by the main loop. Its requests may come from any thread, also once the window is gone
// (they then do nothing).
class WindowRef {
public:
    void Invalidate();
    void Close();
    void Raise();
    // Blocks until the window has been destroyed; returns the error it ended with (none when closed).
    base::Error Wait();

private:
    friend class MainLoop;
    std::mutex mu_;
    std::condition_variable cv_;
    gui::toolkit::Window* win_ = nullptr;
    bool ended_ = false;
    base::Error err_;
};

class MainLoop {
public:
    // On the main thread: serves window requests until Finish, and returns the status Finish was given.
    int Serve();
    // From the application's thread: lets Serve return with the status.
    void Finish(int status);

    using Frame = std::function<void(gui::toolkit::LayoutContext)>;
    // From the application's thread: opens a window on the main thread that calls frame for every frame.
    // Returns once the window is open, or with the reason it could not be opened.
    base::Result<std::shared_ptr<WindowRef>> Open(gui::toolkit::WindowOptions opts, Frame frame);

private:
    struct Request {
        gui::toolkit::WindowOptions opts;
        Frame frame;
        std::shared_ptr<WindowRef> ref;
        std::optional<base::Error> opened;  // set by the main thread: empty error once the window is open
    };
    void run(Request& r);

    std::mutex mu_;
    std::condition_variable cv_;
    Request* request_ = nullptr;
    std::optional<int> status_;
};

}  // namespace korvane::guientry
