/*
 * Hands window creation from the application thread to the thread in Serve, which owns the
 * toolkit. Open posts a Request through a single pointer slot under mu_ and blocks until run
 * reports whether the window opened. run then drives the window until it ends. WindowRef forwards
 * calls only while run has set win_, and Wait blocks until run records the error the window ended
 * with.
 */
#include "mainloop.h"

namespace korvane::guientry {

void WindowRef::Invalidate() {
    std::lock_guard lock(mu_);
    // Once the window has ended, win_ is null and these calls do nothing.
    if (win_) win_->Invalidate();
}

void WindowRef::Close() {
    std::lock_guard lock(mu_);
    if (win_) win_->Close();
}

void WindowRef::Raise() {
    std::lock_guard lock(mu_);
    if (win_) win_->Raise();
}

base::Error WindowRef::Wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return ended_; });
    return err_;
}

int MainLoop::Serve() {
    for (;;) {
        Request* r = nullptr;
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [&] { return request_ || status_; });
            // A finished status takes precedence over a pending request.
            if (status_) return *status_;
            r = std::exchange(request_, nullptr);
        }
        run(*r);
    }
}

void MainLoop::Finish(int status) {
    std::lock_guard lock(mu_);
    status_ = status;
    cv_.notify_all();
}

base::Result<std::shared_ptr<WindowRef>> MainLoop::Open(gui::toolkit::WindowOptions opts, Frame frame) {
    Request r{std::move(opts), std::move(frame), std::make_shared<WindowRef>(), std::nullopt};
    std::unique_lock lock(mu_);
    if (status_) return base::New("open a window: the main loop has ended");
    // r lives in this stack frame; the wait below keeps it alive until run has set opened.
    request_ = &r;
    cv_.notify_all();
    cv_.wait(lock, [&] { return r.opened.has_value(); });
    if (*r.opened) return *r.opened;
    return r.ref;
}

void MainLoop::run(Request& r) {
    auto opened = gui::toolkit::Window::Open(r.opts);
    std::shared_ptr<WindowRef> ref = r.ref;
    Frame frame = std::move(r.frame);
    if (opened) {
        std::lock_guard lock(ref->mu_);
        ref->win_ = opened->get();
    }
    {
        // From here on r belongs to the application's thread again.
        std::lock_guard lock(mu_);
        // An empty Error means success; Open returns the handle in that case.
        r.opened = opened ? base::Error() : opened.error();
        cv_.notify_all();
    }
    if (!opened) return;
    std::unique_ptr<gui::toolkit::Window> win = std::move(*opened);
    base::Error err = win->Run(frame);
    {
        std::lock_guard lock(ref->mu_);
        ref->win_ = nullptr;
    }
    win.reset();
    std::lock_guard lock(ref->mu_);
    ref->ended_ = true;
    ref->err_ = err;
    ref->cv_.notify_all();
}

}  // namespace korvane::guientry
