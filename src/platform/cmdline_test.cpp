#include "platform/process.h"

#include <gtest/gtest.h>

namespace korvane::platform {
namespace {

// Each argument must come back unchanged from the parser of the started program (CommandLineToArgvW and
// the C runtime), the rules being: 2n backslashes before a quote are n backslashes and the quote toggles
// quoting; 2n+1 are n and a literal quote; backslashes elsewhere are literal.
TEST(CommandLineArg, QuotesOnlyWhatTheParserWouldSplitOrStrip) {
    const std::pair<std::string, std::string> cases[] = {
        {"install", "install"},
        {"--start", "--start"},
        {"C:\\Program Files\\Korvane\\korvaned.exe", "\"C:\\Program Files\\Korvane\\korvaned.exe\""},
        {"", "\"\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},  // the closing quote must not be escaped
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},                        // two backslashes then a quote
        {"C:\\no\\spaces\\", "C:\\no\\spaces\\"},                  // no quoting: backslashes stay as they are
    };
    for (const auto& [arg, want] : cases) EXPECT_EQ(CommandLineArg(arg), want) << arg;
}

}  // namespace
}  // namespace korvane::platform
