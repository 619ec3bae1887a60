/*
 * Runs a private Xvfb server and drives it like a person would. Start launches Xvfb, learns its
 * display number and may set Xft.dpi. Every other method except Close builds an xdotool,
 * ImageMagick or xrdb command and runs it through Sh, with DISPLAY pointing at that server; Close
 * sends an X client message over its own Xlib connection. Find supplies the Window whose id and
 * screen position the input and screenshot methods use. The destructor stops the server, so a
 * Display must outlive every call made on it.
 */
#include "gallery/display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

namespace korvane::shottest {

base::Result<std::unique_ptr<Display>> Display::Start(float scale, int width, int height) {
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return base::New("pipe failed");
    std::unique_ptr<Display> d(new Display());
    // From here d owns the child: any early return below destroys d, and its destructor terminates
    // and reaps Xvfb.
    d->pid_ = fork();
    if (d->pid_ == 0) {
        // Xvfb writes the display number it took to this descriptor.
        int fd = dup(fds[1]);
        // The pipe was made with O_CLOEXEC, so only this duplicate, which lacks the flag, stays
        // open across exec for Xvfb to write to.
        std::string sfd = std::to_string(fd);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", sfd.c_str(), "-screen", "0", screen.c_str(), "-noreset", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the parent's write end lets read return 0 if Xvfb exits without writing, instead of
    // waiting out the poll.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads until a newline ends the number; each wait lasts at most 10 s, and a timeout, error or
    // end of file stops the loop.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return base::New("Xvfb did not start (is it installed?)");
    d->name_ = ":" + number.substr(0, number.find('\n'));
    if (scale != 1) {
        // 96 dpi is 1×, so a scale of 1.5 gives 144.
        int dpi = int(std::lround(96 * scale));
        if (d->Sh("echo 'Xft.dpi: " + std::to_string(dpi) + "' | xrdb -nocpp -merge -").status != 0) {
            return base::New("xrdb failed (x11-xserver-utils)");
        }
    }
    return d;
}

Display::~Display() {
    // pid_ stays -1 when fork failed, and kill(-1) would signal every process this user may
    // signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

Display::Result Display::Sh(const std::string& command) const {
    Result r;
    std::string full = "export DISPLAY=" + name_ + "; " + command;
    FILE* f = popen(full.c_str(), "r");
    if (!f) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) r.out.append(buf, n);
    int status = pclose(f);
    // A shell killed by a signal reports -1, the same as a failed popen.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::optional<Window> Display::Find(const std::string& title, std::chrono::seconds limit) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // The anchors make the name pattern match the whole title; only the first matching id is
        // kept.
        Result found = Sh("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n 1");
        std::string id = found.out.substr(0, found.out.find('\n'));
        if (!id.empty()) {
            Result g = Sh("xdotool getwindowgeometry --shell " + id);
            Window w{id};
            std::istringstream in(g.out);
            for (std::string line; std::getline(in, line);) {
                auto eq = line.find('=');
                if (eq == std::string::npos) continue;
                std::string k = line.substr(0, eq);
                int v = std::atoi(line.c_str() + eq + 1);
                if (k == "X") w.x = v;
                if (k == "Y") w.y = v;
                if (k == "WIDTH") w.w = v;
                if (k == "HEIGHT") w.h = v;
            }
            // A window found but without a size yet is retried after the next 100 ms pause rather
            // than returned.
            if (w.w > 0 && w.h > 0) return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

Shot Display::Shoot(const Window& w) const {
    // An uncompressed 8-bit image: most of a screenshot's cost would otherwise be the PNG encoder.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("korvane-shot" + name_.substr(1) + ".ppm");
    std::string area = std::to_string(w.w) + "x" + std::to_string(w.h) + "+" + std::to_string(w.x) + "+" +
                       std::to_string(w.y);
    // +repage drops the crop's page offset so the file holds just the area; the status is ignored,
    // and a missing file makes Load return an empty shot.
    Sh("import -window root -depth 8 -crop " + area + " +repage '" + file.string() + "'");
    Shot s = Load(file.string());
    std::filesystem::remove(file);
    return s;
}

void Display::Key(const Window& w, const std::string& keys) const {
    // --clearmodifiers releases held modifiers for the keystroke, so only the named combination is
    // pressed.
    Sh("xdotool windowfocus --sync " + w.id + " key --clearmodifiers " + keys);
}

void Display::Type(const Window& w, const std::string& text) const {
    Sh("xdotool windowfocus --sync " + w.id + " type --delay 40 '" + text + "'");
}

void Display::Click(const Window& w, int x, int y) const {
    // Without --sync: it would wait for a motion that never comes when the pointer is already there.
    Sh("xdotool mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) + " click 1");
}

void Display::Close(const Window& w) const {
    ::Display* x = XOpenDisplay(name_.c_str());
    if (!x) return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = ::Window(std::stoul(w.id));
    ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, ev.xclient.window, False, NoEventMask, &ev);
    XCloseDisplay(x);
}

void Display::Hover(const Window& w, int x, int y) const {
    // Coordinates are window-relative, offset by the window's screen position as in Click.
    Sh("xdotool mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y));
}

}  // namespace korvane::shottest
