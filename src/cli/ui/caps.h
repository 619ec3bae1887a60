// What an output stream supports: colour, non-ASCII glyphs, width.
#pragma once

#include "cli/ui/stream.h"
#include "platform/env.h"

namespace korvane::cli::ui {

struct Caps {
    bool Color = false;    // escape sequences for colour and weight may be written
    bool Unicode = false;  // non-ASCII glyphs display correctly
    int Width = 80;        // the terminal's width in columns (80 when unknown)
};

// The capabilities of `stream`. A terminal gets Unicode when it takes it, its window width (80 when unknown),
// and colour unless NO_COLOR is non-empty or TERM is exactly "dumb"; CLICOLOR_FORCE=1 forces colour on a
// terminal. Anything else (a pipe, a file, a stream with no file) gets no colour, ASCII and width 80.
Caps Detect(const Stream& stream);

// The same decision from its inputs.
Caps DetectFrom(bool terminal, bool unicode, int width, const platform::EnvView& env);

}  // namespace korvane::cli::ui
