/*
 * Table tests comparing Quote, FormatDuration and TrimSpace against the texts Go prints for the
 * same inputs.
 */
#include "base/gofmt.h"

#include <gtest/gtest.h>

namespace korvane::base {
namespace {

using namespace std::chrono_literals;

TEST(Quote, MatchesGo) {
    struct {
        std::string in, want;
    } cases[] = {
        {"", R"("")"},
        {"tcp:", R"("tcp:")"},
        {R"(C:\x)", R"("C:\\x")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\tb\nc\r\a\b\f\v", R"("a\tb\nc\r\a\b\f\v")"},
        {std::string("\x01\x7f", 2), R"("\x01\x7f")"},
        {"Côte d’Ivoire", "\"Côte d’Ivoire\""},
        {"\xff", R"("\xff")"},
        {"\xc3", R"("\xc3")"},
        {"\u00ad", R"("\u00ad")"},
        {"\u200b", R"("\u200b")"},
        {"\U000F0000", R"("\U000f0000")"},
        {"日本", "\"日本\""},
    };
    for (auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

// Runs from nanoseconds through the µs and ms forms to mixed h/m/s, plus a negative value and
// hours beyond a day, which stay in hours.
TEST(FormatDuration, MatchesGo) {
    struct {
        std::chrono::nanoseconds in;
        std::string want;
    } cases[] = {
        {0s, "0s"},
        {1ns, "1ns"},
        {1500ns, "1.5µs"},
        {250ms, "250ms"},
        {1s, "1s"},
        {20s, "20s"},
        {60s, "1m0s"},
        {90s, "1m30s"},
        {3723s, "1h2m3s"},
        {3723500ms, "1h2m3.5s"},
        {-5s, "-5s"},
        {100h, "100h0m0s"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatDuration(c.in), c.want);
}

TEST(TrimSpace, BothEnds) {
    EXPECT_EQ(TrimSpace("  tcp://h:1 \n"), "tcp://h:1");
    // Text made only of white space trims to an empty result.
    EXPECT_EQ(TrimSpace(" \t\r\n"), "");
    EXPECT_EQ(TrimSpace("x"), "x");
}

}  // namespace
}  // namespace korvane::base
