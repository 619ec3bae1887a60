// A virtual X server for driving the real window from outside, as a person would: keys and clicks go
// through the X server (xdotool), screenshots come from it (imagemagick), and its Xft.dpi resource sets the
// window's scale.
#pragma once

#include "base/error.h"
#include "gallery/shot.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace korvane::shottest {

// A top-level window and where it is on the screen.
struct Window {
    std::string id;
    int x = 0, y = 0, w = 0, h = 0;
};

class Display {
public:
    // Starts Xvfb on a free display number with one screen of width × height px and the scale's dpi.
    static base::Result<std::unique_ptr<Display>> Start(float scale, int width, int height);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // ":N".
    const std::string& Name() const { return name_; }

    // Runs a shell command with DISPLAY set; its exit status and standard output.
    struct Result {
        int status = -1;
        std::string out;
    };
    Result Sh(const std::string& command) const;

    // Waits for a shown window whose title is exactly `title`.
    std::optional<Window> Find(const std::string& title, std::chrono::seconds limit) const;
    // The window's area of the screen.
    Shot Shoot(const Window& w) const;
    // Focuses the window and presses a key combination ("ctrl+shift+c", "Escape").
    void Key(const Window& w, const std::string& keys) const;
    // Focuses the window and types the text.
    void Type(const Window& w, const std::string& text) const;
    // Moves the pointer to (x, y) of the window and clicks the main button; the pointer stays there.
    void Click(const Window& w, int x, int y) const;
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void Close(const Window& w) const;
    // Moves the pointer to (x, y) of the window without clicking. (Moving it off the window would move
    // the keyboard focus too: without a window manager the focus follows the pointer.)
    void Hover(const Window& w, int x, int y) const;

private:
    Display() = default;
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace korvane::shottest
