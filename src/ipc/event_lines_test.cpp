/*
 * Tests which lines ParseEventLine turns into events, and how LineScanner splits lines across
 * pieces and enforces its limit.
 */
#include "ipc/event_lines.h"

#include <gtest/gtest.h>

namespace korvane::ipc {
namespace {

// Events need exactly "data: " followed by one JSON object whose type is a string. Missing or null
// data decodes to empty raw text.
TEST(ParseEventLine, OnlyDataLinesThatDecodeCarryEvents) {
    struct {
        const char* line;
        bool event;
        const char* type;
        const char* data;
    } cases[] = {
        {R"(data: {"type":"status","at":"2024-05-01T10:00:00Z","data":{"state":"connected"}})", true, "status",
         R"({"state":"connected"})"},
        {R"(data: {"type":"hello"})", true, "hello", ""},  // no data: empty raw text
        {R"(data: {"type":"x","data":null})", true, "x", ""},
        {R"(data:{"type":"status"})", false, "", ""},       // no space after the colon
        {R"(data:  {"type":"status"})", true, "status", ""},  // JSON may start with white space
        {R"(data: {"type":)", false, "", ""},
        {R"(data: {"type":"a"} {"type":"b"})", false, "", ""},
        {R"(data: {"type":5})", false, "", ""},
        {"data: ", false, "", ""},
        {": keep-alive", false, "", ""},
        {"event: status", false, "", ""},
        {"id: 7", false, "", ""},
        {"", false, "", ""},
    };
    for (auto& c : cases) {
        auto ev = ParseEventLine(c.line);
        ASSERT_EQ(ev.has_value(), c.event) << c.line;
        if (!ev) continue;
        EXPECT_EQ(ev->Type, c.type) << c.line;
        EXPECT_EQ(ev->Data, c.data) << c.line;
    }
    // 10:00:00.5+02:00 is 08:00:00.5 UTC. 2024-05-01 00:00 UTC is 1714521600, plus 8 h (28800 s)
    // gives 1714550400, so the half second does not appear in Unix().
    auto at = ParseEventLine(R"(data: {"type":"t","at":"2024-05-01T10:00:00.5+02:00"})");
    ASSERT_TRUE(at);
    EXPECT_EQ(at->At.Unix(), 1714550400);
}

// Feeds the pieces, collecting every line until the scanner needs more.
std::vector<std::string> scan(LineScanner& s, std::initializer_list<std::string_view> pieces, base::Error& err) {
    // Takes lines after each piece until Next reports that none is complete, and stops at the
    // first error while keeping the lines collected so far.
    std::vector<std::string> lines;
    for (auto piece : pieces) {
        s.Feed(piece);
        for (;;) {
            auto line = s.Next();
            if (!line) {
                err = line.error();
                return lines;
            }
            if (!*line) break;
            lines.emplace_back(**line);
        }
    }
    return lines;
}

TEST(LineScanner, SplitsLinesAcrossPieces) {
    LineScanner s;
    base::Error err;
    // The pieces yield "a" from "a\r\n", then "bc" and "" from "b" + "c\n\n", then "" from "\r\n".
    // A "\r" inside "d\re" is kept because only one directly before "\n" is dropped, and "last" is
    // left for Rest.
    auto lines = scan(s, {"a\r\nb", "c\n\n", "\r\n", "d\re\nlast"}, err);
    EXPECT_FALSE(err);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "bc", "", "", "d\re"}));
    EXPECT_EQ(s.Rest(), "last");
    EXPECT_EQ(s.Rest(), std::nullopt);
}

// A line and its "\n" must fit in the buffer; earlier lines are still handed out.
TEST(LineScanner, LineLimit) {
    struct {
        const char* name;
        std::string input;
        size_t lines;
        bool tooLong;
    } cases[] = {
        {"fits with its newline", std::string(15, 'x') + "\n", 1, false},
        {"one byte over", std::string(16, 'x') + "\n", 0, true},
        {"unfinished line fills the buffer", std::string(16, 'x'), 0, true},
        {"unfinished line one byte short", std::string(15, 'x'), 0, false},
        {"earlier lines first", "ok\nok\n" + std::string(20, 'x') + "\n", 2, true},
    };
    for (auto& c : cases) {
        // The case inputs are measured against a limit of 16 bytes.
        LineScanner s(16);
        base::Error err;
        auto lines = scan(s, {c.input}, err);
        EXPECT_EQ(lines.size(), c.lines) << c.name;
        EXPECT_EQ(base::Is(err, ErrLineTooLong), c.tooLong) << c.name;
    }
    // The real limit: a line of 1 MiB less its newline passes, a byte more fails.
    for (size_t extra : {0, 1}) {
        LineScanner s;
        base::Error err;
        auto lines = scan(s, {std::string(LineScanner::kMaxBuffer - 1 + extra, 'x'), "\n"}, err);
        EXPECT_EQ(lines.size(), 1 - extra);
        EXPECT_EQ(static_cast<bool>(err), extra == 1);
    }
}

}  // namespace
}  // namespace korvane::ipc
