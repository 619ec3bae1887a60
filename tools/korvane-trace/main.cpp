// korvane-trace: runs the desktop application's controller without a window. It prints one line of key=value
// pairs whenever what a window would show changes, and reads actions from standard input, one per line.
// End of input, or "quit", closes the controller and ends the program.
#include "trace.h"

#include "base/gofmt.h"
#include "gui/app/controller.h"
#include "gui/app/tasks.h"
#include "platform/input.h"
#include "platform/signals.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

using namespace korvane;
using gui::app::Controller;

namespace {

// One list feeds both the help text and the unknown-action message, so the two cannot disagree.
constexpr std::string_view kActions =
    "connect, disconnect, toggle, select CODE, auto, reconnect on|off, login, cancel-login, logout, "
    "seen-onboarding, check-update, apply-update, load-locations, retry, clear-error, sleep SECONDS, quit";

// Prints a line whenever the snapshot's line differs from the last one printed.
class Printer {
public:
    // Observe may be called both from the controller's window callback and from main. The mutex
    // covers the comparison, the update of last_ and the write, so two calls can neither print the
    // same line twice nor interleave their output.
    explicit Printer(std::shared_ptr<gui::app::Clock> clock) : clock_(std::move(clock)) {}
    void Observe(const gui::app::State& s) {
        std::lock_guard lock(mu_);
        std::string line = trace::Line(s, clock_->Now());
        if (line == last_) return;
        last_ = line;
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }

private:
    std::shared_ptr<gui::app::Clock> clock_;
    std::mutex mu_;
    std::string last_;
};

// Messages go to stderr so that stdout carries only state lines. %.*s is used because a
// string_view need not end in a null character.
void note(std::string_view text) { std::fprintf(stderr, "korvane-trace: %.*s\n", int(text.size()), text.data()); }

// Runs one input line; false to stop.
bool act(Controller& c, gui::app::TaskGroup& tasks, const base::Context& ctx, const std::string& input) {
    // Only the first two words are read and any others are ignored. Blank lines and lines starting
    // with # do nothing.
    std::istringstream in(input);
    std::string verb, arg;
    in >> verb >> arg;
    if (verb.empty() || verb.starts_with("#")) return true;
    auto async = [&](std::function<void()> fn) { tasks.Go(std::move(fn)); };
    if (verb == "quit") return false;
    // The sleep blocks the input loop but is bounded by ctx, so an interrupt ends it early; its
    // result is ignored. A missing or non-numeric argument makes stod throw, which prints a note
    // and continues.
    if (verb == "sleep") {
        double secs = 0;
        try {
            secs = std::stod(arg);
        } catch (...) {
            note("sleep takes a number of seconds");
            return true;
        }
        (void)ctx.Sleep(std::chrono::duration_cast<base::SteadyClock::duration>(std::chrono::duration<double>(secs)));
        return true;
    }
    // shared_from_this means each queued task holds the controller alive while it runs, which
    // requires the controller to be owned by a shared_ptr. Actions that talk to the service run on
    // the task group; seen-onboarding, retry and clear-error run directly on this thread.
    auto self = c.shared_from_this();
    if (verb == "connect") async([self, ctx] { self->Connect(ctx); });
    else if (verb == "disconnect") async([self, ctx] { self->Disconnect(ctx); });
    else if (verb == "toggle") async([self, ctx] { self->Toggle(ctx); });
    else if (verb == "select" && !arg.empty()) {
        // "select" without a code, and "reconnect" with anything but on or off, fall through to
        // the unknown-action note.
        std::string code = gui::app::normaliseCode(arg);
        async([self, ctx, code] { self->Select(ctx, code); });
    } else if (verb == "auto") async([self, ctx] { self->SetAuto(ctx); });
    else if (verb == "reconnect" && (arg == "on" || arg == "off")) {
        async([self, ctx, on = arg == "on"] { self->SetAutoReconnect(ctx, on); });
    } else if (verb == "login") async([self, ctx] { self->StartLogin(ctx); });
    else if (verb == "cancel-login") async([self, ctx] { self->CancelLogin(ctx); });
    else if (verb == "logout") async([self, ctx] { self->Logout(ctx); });
    else if (verb == "seen-onboarding") self->SeenOnboarding();
    else if (verb == "check-update") async([self, ctx] { self->CheckUpdate(ctx); });
    else if (verb == "apply-update") async([self, ctx] { self->ApplyUpdate(ctx, true); });
    else if (verb == "load-locations") async([self, ctx] { self->LoadLocations(ctx, true); });
    else if (verb == "retry") self->Retry();
    else if (verb == "clear-error") self->ClearError();
    else note(fmt::format("unknown action {}; one of: {}", base::Quote(input), kActions));
    // Every line except quit keeps the loop going, including unknown or malformed actions.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs the desktop application's model without a window: prints one key=value line per change of "
                 "what it would show, and reads actions from standard input, one per line.\nActions: " +
                 std::string(kActions) + ". End of input quits."};
    std::string endpoint, prefsPath;
    bool openBrowser = false;
    app.add_option("--endpoint", endpoint, "The service's endpoint (scheme:address); default: discover it");
    app.add_option("--prefs", prefsPath, "Keep the preferences in this file instead of the application's gui.json");
    app.add_flag("--open-browser", openBrowser, "Open sign-in pages in the browser (default: print them)");
    // For watching failures without waiting for the real limits (20 s per request, 60 s of silence).
    double timeout = 0, idleLimit = 0;
    // A value of 0, the default, keeps the application's own limits.
    app.add_option("--timeout", timeout, "Per-request time-out of the link in seconds (default: the application's)");
    app.add_option("--idle-limit", idleLimit, "Seconds of silence after which the event stream counts as stalled");
    CLI11_PARSE(app, argc, argv);

    // Interrupts end the program the same way as end of input.
    platform::SignalContext interrupts;

    gui::app::TaskGroup tasks;  // actions and the controller's effects, joined before exit
    auto clock = gui::app::NewSystemClock();
    gui::app::Options options{.clock = clock, .supervisor = nullptr,
                              .spawn = tasks.Spawner(),
                              .newClient = nullptr};
    // newClient is replaced only when a limit is given. The closure captures timeout and client by
    // value, and when --timeout is unset it passes on the time-out t chosen by the controller.
    if (timeout > 0 || idleLimit > 0) {
        auto seconds = [](double s) {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
        };
        ipc::ClientOptions client;
        if (idleLimit > 0) client.idleLimit = seconds(idleLimit);
        options.newClient = [=](const ipc::Endpoint& ep, const std::string& token, std::chrono::nanoseconds t) {
            return ipc::NewClient(ep, token, timeout > 0 ? seconds(timeout) : t, client);
        };
    }
    gui::app::Browser browser;
    // Without --open-browser, sign-in URLs are printed to stderr and the open counts as
    // successful.
    if (!openBrowser) {
        browser = [](const std::string& url) -> base::Error {
            note("open " + url);
            return {};
        };
    }
    // Without --prefs, prefs stays empty and save is left unset.
    std::optional<gui::prefs::Prefs> prefs;
    gui::app::SavePrefs save;
    if (!prefsPath.empty()) {
        prefs = gui::prefs::LoadFrom(prefsPath);
        save = [prefsPath](const gui::prefs::Prefs& p) { return gui::prefs::SaveTo(p, prefsPath); };
    }
    auto controller = Controller::New(endpoint, browser, prefs, save, options);

    Printer printer(clock);
    std::weak_ptr<Controller> weak = controller;
    // A weak_ptr is used so the callback does not keep the controller alive from inside the
    // controller's own window list. Printing the state once before Start makes the initial state
    // the first line.
    auto remove = controller->AddWindow([&printer, weak] {
        if (auto c = weak.lock()) printer.Observe(c->State());
    });
    printer.Observe(controller->State());

    // ctx is cancelled either by an interrupt or by cancel() below, and both ReadLine and sleep
    // stop on it.
    auto [ctx, cancel] = base::WithCancel(interrupts.Context());
    controller->Start(ctx);

    for (;;) {
        auto input = platform::ReadLine(ctx, 0);
        // The loop ends on a failed read, an empty optional (end of input) or quit.
        if (!input || !*input || !act(*controller, tasks, ctx, **input)) break;
    }

    // Shutdown order matters. The callback is removed first, so Observe no longer runs once the
    // printer is out of use. Pending work is then cancelled and the controller closed, and the
    // tasks are joined last so none outlives main.
    remove();
    cancel();
    controller->Close();
    tasks.JoinAll();
    return 0;
}
