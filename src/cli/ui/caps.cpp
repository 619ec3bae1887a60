/*
 * Decides a stream's colour, Unicode and width. Detect gathers the descriptor's terminal status,
 * the platform's Unicode and width answers and the process environment. It hands them to
 * DetectFrom, which holds the whole decision so tests can feed it fixed inputs.
 */
#include "cli/ui/caps.h"

#include "platform/terminal.h"

namespace korvane::cli::ui {

Caps DetectFrom(bool terminal, bool unicode, int width, const platform::EnvView& env) {
    Caps c;
    // A non-terminal keeps the defaults (no colour, ASCII, 80 columns) whatever the environment
    // says, so CLICOLOR_FORCE cannot force colour into a pipe.
    if (!terminal) return c;
    c.Unicode = unicode;
    c.Width = width < 1 ? 80 : width;
    c.Color = env("NO_COLOR").empty() && env("TERM") != "dumb";
    // Checked last so it overrides both NO_COLOR and TERM=dumb; only the exact value "1" counts.
    if (env("CLICOLOR_FORCE") == "1") c.Color = true;
    return c;
}

Caps Detect(const Stream& stream) {
    int fd = stream.Fd();
    // A negative descriptor (a stream with no file) gets the defaults without asking the platform.
    if (fd < 0 || !platform::IsTerminal(fd)) return {};
    return DetectFrom(true, platform::UnicodeOK(), platform::TerminalWidth(fd), platform::ProcessEnv());
}

}  // namespace korvane::cli::ui
