// korvane-gui: the desktop application. One instance per desktop: a second start asks the first to show
// its window and ends. The application runs on a task of its own; the main thread belongs to the window
// toolkit until the application has finished, and the process ends with its status.
#include "app.h"
#include "flags.h"
#include "log.h"
#include "mainloop.h"

#include "gui/theme/theme.h"
#include "gui/tray/tray.h"
#include "platform/env.h"
#include "platform/motion.h"
#include "platform/signals.h"
#include "version/version.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace korvane;

int main(int argc, char** argv) {
    guientry::Flags flags;
    flags.Endpoint = platform::Getenv("KORVANE_ENDPOINT");
    const guientry::Flags defaults = flags;
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    guientry::Parsed parsed = guientry::parseFlags(args, flags);
    if (parsed.outcome == guientry::Parsed::Help) {
        std::fputs(guientry::usage(defaults).c_str(), stderr);
        return 0;
    }
    if (parsed.outcome == guientry::Parsed::Failed) {
        std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), guientry::usage(defaults).c_str());
        return 2;
    }
    if (flags.Version) {
        std::printf("korvane-gui %s\n", version::String().c_str());
        return 0;
    }
    if (gui::tray::Wake()) return 0;  // the running instance shows its window

    auto th = gui::theme::New();
    if (!th) {
        guientry::logLine(fmt::format("korvane-gui: {}", th.error()));
        return 1;
    }
    // The desktop's animation setting, followed for the life of the program.
    auto motion = platform::WatchReduceMotion([theme = th->get()](bool reduce) { theme->ReduceMotion = reduce; });
    platform::SignalContext interrupt;
    guientry::MainLoop loop;
    std::thread application([&] {
        base::Error err = guientry::run(interrupt.Context(), **th, flags.Endpoint, loop);
        if (err) guientry::logLine(fmt::format("korvane-gui: {}", err));
        loop.Finish(err ? 1 : 0);
    });
    int status = loop.Serve();
    application.join();
    return status;
}
