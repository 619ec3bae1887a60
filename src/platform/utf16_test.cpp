#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace korvane::platform {
namespace {

TEST(UTF16, RoundTripsEveryPlane) {
    // ASCII, Latin-1, a CJK ideograph, an emoji outside the basic plane, a SID-like text with umlauts.
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"korvaned", u"korvaned"},
        {"C:\\Users\\J\xC3\xBCrgen", u"C:\\Users\\J\u00FCrgen"},
        {"\xE6\x97\xA5", u"\u65E5"},
        {"\xF0\x9F\x94\x92 lock", u"\U0001F512 lock"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},
    };
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(ToUTF16(utf8), utf16) << utf8;
        EXPECT_EQ(FromUTF16(utf16), utf8) << utf8;
    }
}

TEST(UTF16, MalformedInputBecomesReplacementCharacters) {
    const std::pair<std::string, std::u16string> utf8Cases[] = {
        {"a\x80z", u"a\uFFFDz"},              // stray continuation byte
        {"a\xC3", u"a\uFFFD"},                // truncated at the end
        {"\xE6\x97z", u"\uFFFDz"},            // truncated before an ASCII byte: one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& [in, want] : utf8Cases) EXPECT_EQ(ToUTF16(in), want) << testing::PrintToString(in);

    EXPECT_EQ(FromUTF16(u"a\xD800z"), "a\xEF\xBF\xBDz");   // lone high surrogate
    EXPECT_EQ(FromUTF16(u"\xDC00"), "\xEF\xBF\xBD");       // lone low surrogate
    EXPECT_EQ(FromUTF16(u"\xD800"), "\xEF\xBF\xBD");       // high surrogate at the end
}

}  // namespace
}  // namespace korvane::platform
