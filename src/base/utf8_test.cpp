/*
 * Exercises decoding of valid and malformed sequences, the counting and slicing helpers, Unicode
 * case mapping next to the ASCII-only helpers of base/ascii.h, and trimming of Unicode white
 * space.
 */
#include "base/ascii.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace korvane::base {
namespace {

TEST(DecodeRune, ValidAndInvalidSequences) {
    struct {
        std::string in;
        size_t len;
        char32_t want;
    } cases[] = {
        {"a", 1, U'a'},
        {"é!", 2, 0xE9},
        {"€", 3, 0x20AC},
        {"😀", 4, 0x1F600},
        {"", 0, 0},
        {"\x80", 0, 0},              // a lone continuation byte
        {"\xC3", 0, 0},              // cut short
        {"\xC3(", 0, 0},             // not followed by a continuation byte
        {"\xC0\xAF", 0, 0},          // overlong "/"
        {"\xE0\x80\xAF", 0, 0},      // overlong, three bytes
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xFF", 0, 0},
    };
    for (const auto& c : cases) {
        char32_t r = 0;
        EXPECT_EQ(DecodeRune(c.in, r), c.len) << c.in;
        // r is compared only on success, because DecodeRune leaves it unchanged when it returns 0.
        if (c.len) {
            EXPECT_EQ(r, c.want) << c.in;
        }
    }
    // \xFF counts as one code point, giving a, €, the stray byte and b.
    EXPECT_EQ(RuneCount("a€\xFF" "b"), 4u);
    EXPECT_EQ(FirstRunes("a€\xFF" "b", 2), "a€");
    EXPECT_EQ(FirstRunes("a€", 5), "a€");
    EXPECT_EQ(FirstRunes("a€", 0), "");
    struct {
        std::string in;
        size_t last;
    } ends[] = {{"", 0}, {"a", 1}, {"aé", 2}, {"a€", 3}, {"😀", 4}, {"a\xA0", 1}, {"\xE2\x82", 1}};
    // The last two ends are a stray continuation byte and a three-byte sequence cut short; each
    // counts as a single byte.
    for (const auto& e : ends) EXPECT_EQ(LastRuneLen(e.in), e.last) << e.in;
}

TEST(CaseMapping, UnicodeLettersAndInvalidBytes) {
    EXPECT_EQ(ToUpper("été à Örebro"), "ÉTÉ À ÖREBRO");
    EXPECT_EQ(ToLower("ÉTÉ ΩMEGA"), "été ωmega");
    EXPECT_EQ(ToLower("ÅLAND Côte D’IVOIRE ΕΛΛΆΔΑ"), "åland côte d’ivoire ελλάδα");
    // "ǆ" maps to the upper-case "Ǆ" by the simple mapping.
    EXPECT_EQ(ToUpper("ÿ ǆ"), "Ÿ Ǆ");
    EXPECT_EQ(ToUpper("a\xFF" "b"), "A\xFF" "B");
    EXPECT_EQ(UpperFirst("élan vital"), "Élan vital");
    EXPECT_EQ(UpperFirst("ölçü"), "Ölçü");
    EXPECT_EQ(UpperFirst(""), "");
    // The stray byte uses up UpperFirst's single code point, so "abc" stays lower case.
    EXPECT_EQ(UpperFirst("\xFF" "abc"), "\xFF" "abc");
    // ASCII-only mapping leaves other letters alone.
    EXPECT_EQ(AsciiUpper("de é"), "DE é");
    EXPECT_EQ(AsciiLower("Content-TYPE"), "content-type");
    EXPECT_TRUE(HasPrefixFold("Connect", "coN"));
    EXPECT_FALSE(HasPrefixFold("co", "con"));
}

TEST(TrimUnicodeSpace, BothEnds) {
    EXPECT_EQ(TrimUnicodeSpace(" \t\u00a0de\u2003\n"), "de");
    // U+3000, the ideographic space, is in category Zs, so the whole text is trimmed away.
    EXPECT_EQ(TrimUnicodeSpace("\u3000"), "");
    EXPECT_EQ(TrimUnicodeSpace(" a b "), "a b");
    EXPECT_EQ(TrimUnicodeSpace("x\xA0"), "x\xA0");  // a stray byte is not a space
    EXPECT_EQ(TrimUnicodeSpace("é"), "é");
}

}  // namespace
}  // namespace korvane::base
