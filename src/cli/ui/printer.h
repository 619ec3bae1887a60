// The terminal printer: every line kvctl prints for people goes through it, in one house style.
//
// Lines are indented by two spaces (four for fields); labels and keys are padded so values start in one
// column whatever the styling; glyphs are coloured and Unicode only when the stream takes it.
//
// Much of what is printed comes from the service (messages, names, log lines), so every text handed to the
// printer passes through Clean first: only the printer's own styling reaches the terminal as a sequence.
#pragma once

#include "cli/ui/caps.h"
#include "cli/ui/stream.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace korvane::cli::ui {

// The status glyphs.
enum class Symbol : int { On = 1, Off = 2, Busy = 3, Ok = 4, Fail = 5, Notice = 6 };

// A symbol's glyph (Unicode or ASCII), its colour and the style of a label beside it in Head.
struct Glyph {
    std::string_view glyph, color, label;
};
Glyph glyph(Symbol s, bool unicode);

class Spinner;

// The longest text the printer writes in one piece; longer texts are cut and end in "…" ("..." in ASCII).
inline constexpr size_t kMaxText = 2000;

// `text` made safe for a terminal: every control character (escape, carriage return, bell, backspace, the
// C1 range, delete) and every byte that is not UTF-8 becomes U+FFFD ("?" in ASCII), except tab, line breaks
// unless `singleLine` (then a blank) and, with colour on, the exact styling sequences the printer itself
// writes. Cut to kMaxText bytes.
std::string Clean(std::string_view text, const Caps& caps, bool singleLine = false);

class Printer {
public:
    Printer(Stream& w, ui::Caps caps) : w_(&w), caps_(caps) {}
    ui::Caps Caps() const { return caps_; }
    Stream& Writer() const { return *w_; }

    // The text wrapped in the sequence and a reset, when colour is on and the text is non-empty.
    std::string Bold(std::string_view text) const;
    std::string Dim(std::string_view text) const;
    std::string Warn(std::string_view text) const;
    std::string Bad(std::string_view text) const;

    // "  ● Label          detail"
    void Head(Symbol s, std::string_view label, std::string_view detail) const;
    // "  Title" in bold.
    void Section(std::string_view title) const;
    // "    key            value"; nothing at all when the value is empty.
    void Field(std::string_view key, std::string_view value) const;
    // "  ✔ text"; the text is not styled.
    void Result(Symbol s, std::string_view text) const;
    // "  text"
    void Line(std::string_view text) const;
    // The text alone, and a line break.
    void Raw(std::string_view text) const;
    void Blank() const;

    // The non-empty parts joined with " · " (Unicode) or " - ".
    std::string Join(std::initializer_list<std::string_view> parts) const;

    // A progress line on standard error (see Spinner).
    std::unique_ptr<ui::Spinner> Spinner(std::string label) const;

private:
    std::string style(std::string_view seq, std::string_view text) const;
    void write(std::string_view text) const { w_->Write(text); }

    Stream* w_;
    ui::Caps caps_;
};

// A printer on `stream` with the capabilities Detect reports for it.
Printer New(Stream& stream);

// Spaces after a label or key so the value starts in column 16: 15 minus the number of characters (not
// bytes), at least one.
std::string gap(std::string_view label);

}  // namespace korvane::cli::ui
