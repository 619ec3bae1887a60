/*
 * Implements the printer. Clean turns any text into something a terminal shows only as text. style
 * wraps cleaned text in one of the printer's sequences. The line methods assemble indent, glyph,
 * padding and cleaned text and hand the result to one write. Clean lets through exactly the
 * sequences in kOwnSequences when colour is on, so text already styled by Bold and its siblings
 * keeps its styling when a line method cleans it again.
 */
#include "cli/ui/printer.h"

#include "cli/ui/spinner.h"

#include "base/utf8.h"

#include <algorithm>
#include <iterator>

namespace korvane::cli::ui {

namespace {

// Ends any style. Clean also appends it when it cuts styled text, so colour cannot run on past the
// cut.
constexpr std::string_view kReset = "\x1b[0m";

// Every sequence the printer writes (style() and glyph()).
constexpr std::string_view kOwnSequences[] = {kReset,         "\x1b[1m",   "\x1b[2m",   "\x1b[31m",  "\x1b[32m",
                                              "\x1b[33m",     "\x1b[1;31m", "\x1b[1;32m", "\x1b[1;33m"};

}  // namespace

// Each step consumes exactly one piece: one of the printer's own sequences (colour on only), one
// invalid byte, or one decoded code point. The length check runs before each step, so output can
// pass kMaxText by the last piece appended before the ellipsis.
std::string Clean(std::string_view text, const Caps& caps, bool singleLine) {
    const std::string_view replacement = caps.Unicode ? "\uFFFD" : "?";
    std::string out;
    out.reserve(std::min(text.size(), kMaxText));
    bool styled = false;
    while (!text.empty()) {
        if (out.size() >= kMaxText) {
            out += caps.Unicode ? "\u2026" : "...";
            // After a copied sequence, a cut text ends with a reset. Example: Bold of 3000 'y' is
            // cut by style to 2000 'y' and "…". Line cleans that again: the 4-byte "\x1b[1m" and
            // 1996 'y' reach 2000 bytes, so the output ends "y…\x1b[0m".
            if (styled) out += kReset;
            break;
        }
        // Without colour the escape byte is never looked up. It falls through and is replaced like
        // any other control character.
        if (text.front() == '\x1b' && caps.Color) {
            auto own = std::find_if(std::begin(kOwnSequences), std::end(kOwnSequences),
                                    [&](std::string_view seq) { return text.starts_with(seq); });
            if (own != std::end(kOwnSequences)) {
                out += *own;
                styled = true;
                text.remove_prefix(own->size());
                continue;
            }
        }
        char32_t cp = 0;
        size_t n = base::DecodeRune(text, cp);
        // DecodeRune gives 0 for a byte that does not start valid UTF-8. One replacement is
        // written per such byte and decoding resumes at the next byte, so "\xff\xc3" yields two.
        if (n == 0) {
            out += replacement;
            text.remove_prefix(1);
            continue;
        }
        if (cp == '\n' && singleLine) {
            out += ' ';
        } else if ((cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F)) {
            out += replacement;
        } else {
            out.append(text.substr(0, n));
        }
        text.remove_prefix(n);
    }
    return out;
}

// Notice uses "!" in both modes. A value outside the enum reaches the final return: a blank glyph
// with no colour beside a bold label.
Glyph glyph(Symbol s, bool unicode) {
    auto pick = [unicode](std::string_view u, std::string_view a) { return unicode ? u : a; };
    switch (s) {
        case Symbol::On: return {pick("\u25CF", "*"), "\x1b[32m", "\x1b[1;32m"};
        case Symbol::Off: return {pick("\u25CB", "-"), "\x1b[2m", "\x1b[1m"};
        case Symbol::Busy: return {pick("\u25D0", "~"), "\x1b[33m", "\x1b[1;33m"};
        case Symbol::Ok: return {pick("\u2714", "+"), "\x1b[32m", "\x1b[1;32m"};
        case Symbol::Fail: return {pick("\u2716", "x"), "\x1b[31m", "\x1b[1;31m"};
        case Symbol::Notice: return {"!", "\x1b[33m", "\x1b[1;33m"};
    }
    return {" ", "", "\x1b[1m"};
}

// Examples: "Transferred" (11 characters) gets 4 spaces; "fourteen-chars" and anything longer get
// the floor of 1.
std::string gap(std::string_view label) {
    size_t n = base::RuneCount(label);
    return std::string(n < 14 ? 15 - n : 1, ' ');
}

std::string Printer::style(std::string_view seq, std::string_view text) const {
    std::string clean = Clean(text, caps_);
    // The emptiness check runs on the cleaned text, so an empty result gets no sequence: Dim("")
    // stays "".
    if (!caps_.Color || seq.empty() || clean.empty()) return clean;
    std::string out;
    out.reserve(seq.size() + clean.size() + kReset.size());
    out.append(seq).append(clean).append(kReset);
    return out;
}

std::string Printer::Bold(std::string_view t) const { return style("\x1b[1m", t); }
std::string Printer::Dim(std::string_view t) const { return style("\x1b[2m", t); }
std::string Printer::Warn(std::string_view t) const { return style("\x1b[33m", t); }
std::string Printer::Bad(std::string_view t) const { return style("\x1b[31m", t); }

void Printer::Head(Symbol s, std::string_view label, std::string_view detail) const {
    Glyph g = glyph(s, caps_.Unicode);
    // The gap is measured on the label as given, so the sequences style adds do not move the
    // detail's column.
    std::string line = "  " + style(g.color, g.glyph) + " " + style(g.label, label);
    if (!detail.empty()) line.append(gap(label)).append(Clean(detail, caps_, true));
    write(line + "\n");
}

void Printer::Section(std::string_view title) const { write("  " + Bold(title) + "\n"); }

void Printer::Field(std::string_view key, std::string_view value) const {
    if (value.empty()) return;
    // Keys use the same gap as Head labels, so field values line up at column 16.
    std::string line = "    " + Dim(key) + gap(key);
    line.append(Clean(value, caps_, true)).append("\n");
    write(line);
}

void Printer::Result(Symbol s, std::string_view text) const {
    Glyph g = glyph(s, caps_.Unicode);
    std::string line = "  " + style(g.color, g.glyph) + " ";
    line.append(Clean(text, caps_, true)).append("\n");
    write(line);
}

// Line and Raw clean without singleLine. A line break in the text is kept, and whatever follows it
// is not indented.
void Printer::Line(std::string_view text) const {
    std::string line = "  ";
    line.append(Clean(text, caps_)).append("\n");
    write(line);
}

void Printer::Raw(std::string_view text) const {
    std::string line = Clean(text, caps_);
    line.append("\n");
    write(line);
}

void Printer::Blank() const { write("\n"); }

std::string Printer::Join(std::initializer_list<std::string_view> parts) const {
    std::string_view sep = caps_.Unicode ? " \u00B7 " : " - ";
    std::string out;
    for (std::string_view p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out.append(sep);
        // Parts are cleaned single-line, and empty parts were skipped above, so no separator is
        // ever doubled.
        out.append(Clean(p, caps_, true));
    }
    return out;
}

std::unique_ptr<ui::Spinner> Printer::Spinner(std::string label) const {
    // The spinner draws on standard error, so its width comes from that stream. It animates only
    // when both this printer's stream and standard error take colour; otherwise it prints plain
    // lines.
    const ui::Caps err = Detect(Stderr());
    bool live = caps_.Color && err.Color;
    return std::make_unique<ui::Spinner>(Stderr(), caps_.Unicode, live, err.Width, std::move(label));
}

Printer New(Stream& stream) { return Printer(stream, Detect(stream)); }

}  // namespace korvane::cli::ui
