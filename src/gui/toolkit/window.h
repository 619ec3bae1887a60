// The window: a GLFW window with an OpenGL 3 context that draws frames only when asked.
//
// A frame is drawn after input, after Invalidate (from any thread), while a widget requests frames
// (animations) and while text sizes are still being baked; otherwise the loop sleeps in the system's event
// wait and draws nothing. While the window is minimised or hidden it draws nothing at all: what asked for
// frames meanwhile is drawn once it shows again. GLFW allows windows only on the main thread: open and run
// it there.
#pragma once

#include "base/error.h"
#include "gui/toolkit/context.h"

#include <functional>
#include <memory>
#include <string>

namespace korvane::gui::toolkit {

class Shaper;

struct WindowOptions {
    std::string Title;
    float Width = 800, Height = 600;        // dp
    float MinWidth = 0, MinHeight = 0;      // dp; 0: no minimum
    float Scale = 0;                        // px per dp; 0: the monitor's content scale
    Shaper* Text = nullptr;                 // baked between frames; required to draw text
    // Capture: after CaptureAfter frames, write the window's pixels to CapturePath as PNG and close.
    std::string CapturePath;
    int CaptureAfter = 0;
};

class Window {
public:
    // Opens the window. Errors: "create window: <reason>".
    static base::Result<std::unique_ptr<Window>> Open(const WindowOptions& opts);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Runs the event loop until the window is closed, calling frame once per frame with the layout context
    // (constraints exactly the window's size). Returns an error only when a capture cannot be written.
    base::Error Run(const std::function<void(LayoutContext)>& frame);

    // Thread-safe requests.
    void Invalidate();  // draw a frame soon
    void Close();       // leave Run
    void Raise();       // show the window (restored when minimised) and bring it to the front

    // Frames drawn so far (for measuring idle behaviour).
    uint64_t Frames() const;
    // Main-thread CPU time spent in frames so far, in seconds.
    double FrameCPUSeconds() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvane::gui::toolkit
