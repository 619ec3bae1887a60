#include "cli/ui/printer.h"

#include "cli/ui/spinner.h"

namespace korvane::cli::ui {

namespace {

constexpr std::string_view kReset = "\x1b[0m";

size_t runeCount(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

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

std::string gap(std::string_view label) {
    size_t n = runeCount(label);
    return std::string(n < 14 ? 15 - n : 1, ' ');
}

std::string Printer::style(std::string_view seq, std::string_view text) const {
    if (!caps_.Color || seq.empty() || text.empty()) return std::string(text);
    std::string out;
    out.reserve(seq.size() + text.size() + kReset.size());
    out.append(seq).append(text).append(kReset);
    return out;
}

std::string Printer::Bold(std::string_view t) const { return style("\x1b[1m", t); }
std::string Printer::Dim(std::string_view t) const { return style("\x1b[2m", t); }
std::string Printer::Warn(std::string_view t) const { return style("\x1b[33m", t); }
std::string Printer::Bad(std::string_view t) const { return style("\x1b[31m", t); }

void Printer::Head(Symbol s, std::string_view label, std::string_view detail) const {
    Glyph g = glyph(s, caps_.Unicode);
    std::string line = "  " + style(g.color, g.glyph) + " " + style(g.label, label);
    if (!detail.empty()) line.append(gap(label)).append(detail);
    write(line + "\n");
}

void Printer::Section(std::string_view title) const { write("  " + Bold(title) + "\n"); }

void Printer::Field(std::string_view key, std::string_view value) const {
    if (value.empty()) return;
    std::string line = "    " + Dim(key) + gap(key);
    line.append(value).append("\n");
    write(line);
}

void Printer::Result(Symbol s, std::string_view text) const {
    Glyph g = glyph(s, caps_.Unicode);
    std::string line = "  " + style(g.color, g.glyph) + " ";
    line.append(text).append("\n");
    write(line);
}

void Printer::Line(std::string_view text) const {
    std::string line = "  ";
    line.append(text).append("\n");
    write(line);
}

void Printer::Raw(std::string_view text) const {
    std::string line(text);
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
        out.append(p);
    }
    return out;
}

std::unique_ptr<ui::Spinner> Printer::Spinner(std::string label) const {
    bool live = caps_.Color && Detect(Stderr()).Color;
    return std::make_unique<ui::Spinner>(Stderr(), caps_.Unicode, live, std::move(label));
}

Printer New(Stream& stream) { return Printer(stream, Detect(stream)); }

}  // namespace korvane::cli::ui
