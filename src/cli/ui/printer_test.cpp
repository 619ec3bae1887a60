/*
 * Pins down the ui helpers byte for byte: byte and duration texts, the colour, Unicode and width
 * decision, printer lines in plain and in coloured Unicode mode, and how Clean turns outside text
 * into inert text, including cut and re-cleaned styled text.
 */
#include "cli/ui/format.h"
#include "cli/ui/printer.h"

#include <gtest/gtest.h>

#include <map>

namespace korvane::cli::ui {
namespace {

TEST(Format, Bytes) {
    struct Case {
        int64_t n;
        const char* want;
    } cases[] = {{0, "0 B"},           {1023, "1023 B"},        {1024, "1.0 KiB"},
                 {1536, "1.5 KiB"},    {1048575, "1024.0 KiB"}, {1048576, "1.0 MiB"},
                 {5LL << 30, "5.0 GiB"}, {INT64_MAX, "8.0 EiB"}, {-5, "-5 B"}};
    for (const auto& c : cases) EXPECT_EQ(Bytes(c.n), c.want) << c.n;
}

TEST(Format, Duration) {
    struct Case {
        int64_t s;
        const char* want;
    } cases[] = {{0, "0s"},         {59, "59s"},        {60, "1m 0s"},   {3599, "59m 59s"}, {3600, "1h 0m"},
                 {86399, "23h 59m"}, {86400, "1d 0h"}, {90061, "1d 1h"}, {-75, "-75s"}};
    for (const auto& c : cases) EXPECT_EQ(Duration(c.s), c.want) << c.s;
}

// An unknown name reads as empty, so a variable set to "" behaves like one not set, which the
// NO_COLOR "" case relies on.
platform::EnvView envOf(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it == vars.end() ? std::string() : it->second;
    };
}

TEST(Caps, DetectFrom) {
    struct Case {
        bool terminal;
        std::map<std::string, std::string> env;
        bool color;
    } cases[] = {
        {true, {}, true},
        {true, {{"NO_COLOR", "1"}}, false},
        {true, {{"NO_COLOR", ""}}, true},
        {true, {{"TERM", "dumb"}}, false},
        {true, {{"TERM", "dumb-ish"}}, true},
        {true, {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, true},
        {true, {{"TERM", "dumb"}, {"CLICOLOR_FORCE", "yes"}}, false},
        {false, {{"CLICOLOR_FORCE", "1"}}, false},
    };
    for (const auto& c : cases) {
        // Every case passes width 0 and unicode true. Width must fall back to 80, and Unicode must
        // follow terminal, because a non-terminal ignores the unicode input.
        Caps caps = DetectFrom(c.terminal, true, 0, envOf(c.env));
        EXPECT_EQ(caps.Color, c.color);
        EXPECT_EQ(caps.Width, 80);
        EXPECT_EQ(caps.Unicode, c.terminal);
    }
    EXPECT_EQ(DetectFrom(true, false, 132, envOf({})).Width, 132);
    EXPECT_FALSE(DetectFrom(true, false, 132, envOf({})).Unicode);
}

TEST(Printer, PlainOutputHasNoEscapesAndAsciiGlyphs) {
    Buffer b;
    // Caps{} means no colour, ASCII and width 80.
    Printer p(b, Caps{});
    p.Head(Symbol::On, "Connected", "Germany");
    p.Head(Symbol::Off, "Disconnected", "");
    // The empty Account field must print nothing, not even a line break.
    p.Field("Account", "");
    p.Field("Transferred", "x");
    // "fifteen-chars-k" (15 characters) and "fourteen-chars" (14) both get the one-space floor.
    p.Field("fifteen-chars-k", "v");
    p.Field("fourteen-chars", "v");
    p.Result(Symbol::Fail, "Korvane isn't running.");
    p.Result(Symbol::Notice, "n");
    p.Section("kvctl");
    p.Line(p.Join({"", "b", "", "c"}));
    p.Raw("raw");
    p.Blank();
    EXPECT_EQ(b.Text(),
              "  * Connected      Germany\n"
              "  - Disconnected\n"
              "    Transferred    x\n"
              "    fifteen-chars-k v\n"
              "    fourteen-chars v\n"
              "  x Korvane isn't running.\n"
              "  ! n\n"
              "  kvctl\n"
              "  b - c\n"
              "raw\n"
              "\n");
}

TEST(Printer, ColourAndUnicode) {
    Buffer b;
    // Fields in order: Color, Unicode, Width.
    Printer p(b, Caps{true, true, 80});
    // "Connecting" has ten characters, so five spaces follow it. The detail stays unstyled while
    // label and glyph are coloured.
    p.Head(Symbol::Busy, "Connecting", "Côte d’Ivoire");
    p.Field("Location", "x");
    p.Result(Symbol::Ok, "Connected");
    p.Section("daemon");
    p.Line(p.Join({"a", "b"}));
    EXPECT_EQ(p.Dim(""), "");
    EXPECT_EQ(b.Text(),
              "  \x1b[33m\u25D0\x1b[0m \x1b[1;33mConnecting\x1b[0m     Côte d’Ivoire\n"
              "    \x1b[2mLocation\x1b[0m       x\n"
              "  \x1b[32m\u2714\x1b[0m Connected\n"
              "  \x1b[1mdaemon\x1b[0m\n"
              "  a \u00B7 b\n");
}

// Text from the service reaches the terminal as text: no sequence but the printer's own styling, no
// carriage return, no bell, nothing that is not UTF-8, and nothing absurdly long.
TEST(Printer, TextFromOutsideCannotDriveTheTerminal) {
    const std::string c1 = "\xC2\x9B";  // U+009B, the one-character CSI
    struct Case {
        std::string in;
        std::string plain, unicode;  // as printed with no colour and ASCII; with colour and Unicode
    } cases[] = {
        {"\x1b]0;pwned\x07title", "?]0;pwned?title", "\uFFFD]0;pwned\uFFFDtitle"},
        {"\x1b[2Jwiped", "?[2Jwiped", "\uFFFD[2Jwiped"},
        {"ok\rFAKE", "ok?FAKE", "ok\uFFFDFAKE"},
        {"a\bb\x7f" + c1 + "1A", "a?b??1A", "a\uFFFDb\uFFFD\uFFFD1A"},
        {"bad \xff\xc3 utf-8", "bad ?? utf-8", "bad \uFFFD\uFFFD utf-8"},
        {"tab\tand Côte", "tab\tand Côte", "tab\tand Côte"},
        // The printer's own styling is kept with colour on (it can only colour), dropped without.
        {"\x1b[1mbold\x1b[0m", "?[1mbold?[0m", "\x1b[1mbold\x1b[0m"},
        {"\x1b[8mhidden", "?[8mhidden", "\uFFFD[8mhidden"},
    };
    for (const auto& c : cases) {
        // Each input is checked under both capability sets.
        EXPECT_EQ(Clean(c.in, Caps{}), c.plain) << c.in;
        EXPECT_EQ(Clean(c.in, Caps{true, true, 80}), c.unicode) << c.in;
    }

    Buffer b;
    Printer p(b, Caps{});
    // The value's line break becomes a blank (single-line), while "\x1b[2J" loses its escape byte
    // and prints as "?[2J".
    p.Field("Account", "Alex\x1b[2J\nDoe");
    p.Result(Symbol::Fail, "conflict: \x1b]0;x\x07" "busy\r");
    p.Line("line\x1b[1Aone\ntwo");
    p.Raw("    https://evil.example/\x1b[8m.korvane.example");
    p.Head(Symbol::On, "Connected", "Ger\rmany");
    EXPECT_EQ(b.Text(),
              "    Account        Alex?[2J Doe\n"
              "  x conflict: ?]0;x?busy?\n"
              "  line?[1Aone\ntwo\n"
              "    https://evil.example/?[8m.korvane.example\n"
              "  * Connected      Ger?many\n");

    // A megabyte of message is cut to a screenful.
    Buffer big;
    // Each step of Clean adds one byte here, so the cut falls after exactly kMaxText 'x'.
    Printer(big, Caps{}).Result(Symbol::Fail, std::string(1 << 20, 'x'));
    EXPECT_EQ(big.Text(), "  x " + std::string(kMaxText, 'x') + "...\n");
    Buffer bold;
    Printer coloured(bold, Caps{true, true, 80});
    // Bold cuts once, then Line cleans the styled result again; the reset must still close the
    // text.
    coloured.Line(coloured.Bold(std::string(3000, 'y')));
    EXPECT_TRUE(bold.Text().ends_with("y\u2026\x1b[0m\n")) << bold.Text().substr(bold.Text().size() - 20);
    EXPECT_LT(bold.Text().size(), kMaxText + 20);
}

TEST(Printer, GapCountsCharactersNotBytes) {
    // "Åland" is five characters in six bytes, so 15 - 5 = 10 spaces.
    EXPECT_EQ(gap("Åland"), std::string(10, ' '));
    EXPECT_EQ(gap("a-very-long-label-indeed"), " ");
}

}  // namespace
}  // namespace korvane::cli::ui
