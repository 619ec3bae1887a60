#include "base/json.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::base {
namespace {

std::string nested(size_t depth, std::string_view open = "[", std::string_view close = "]",
                   std::string_view inner = "1") {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += open;
    s += inner;
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(ParseJSON, DepthLimit) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {nested(kMaxJSONDepth), true},
        {nested(kMaxJSONDepth + 1), false},
        {nested(kMaxJSONDepth, "{\"a\":", "}"), true},
        {nested(kMaxJSONDepth + 1, "{\"a\":", "}"), false},
        {nested(kMaxJSONDepth / 2, "{\"a\":[", "]}"), true},
        {nested(kMaxJSONDepth / 2 + 1, "{\"a\":[", "]}", "{}"), false},
        // Brackets inside strings are text, not nesting.
        {"[\"" + std::string(1000, '[') + "\"]", true},
        // Siblings do not add up: many containers side by side at a shallow depth.
        {"[" + nested(kMaxJSONDepth - 1) + "," + nested(kMaxJSONDepth - 1) + "]", true},
    };
    for (const auto& c : cases) {
        for (bool trailing : {false, true}) {
            auto j = ParseJSON(c.text, trailing);
            EXPECT_EQ(bool(j), c.ok) << c.text.substr(0, 80);
            if (!c.ok) {
                EXPECT_TRUE(Is(j.error(), ErrJSONTooDeep)) << j.error().Text();
            }
        }
    }
    EXPECT_EQ(ErrJSONTooDeep.Text(), "JSON nested deeper than 64 levels");
}

// A document nested a hundred thousand levels deep is about 200 KB: it must be refused, not crash the
// process when the tree is copied, printed or freed.
TEST(ParseJSON, DepthBombIsAnError) {
    for (auto [open, close] : {std::pair{"[", "]"}, std::pair{"{\"k\":", "}"}}) {
        std::string bomb = "{\"success\":true,\"data\":" + nested(100000, open, close) + "}";
        auto j = ParseJSON(bomb);
        ASSERT_FALSE(j);
        EXPECT_TRUE(Is(j.error(), ErrJSONTooDeep));
        // Unterminated: still refused by depth before the end is reached.
        auto cut = ParseJSON(bomb.substr(0, bomb.size() / 2), true);
        ASSERT_FALSE(cut);
        EXPECT_TRUE(Is(cut.error(), ErrJSONTooDeep));
    }
}

TEST(ParseJSON, TrailingTextAndErrors) {
    EXPECT_EQ(*ParseJSON("{\"a\":1} tail", true), nlohmann::ordered_json({{"a", 1}}));
    auto strict = ParseJSON("{\"a\":1} tail");
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().Text().find("[json.exception"), std::string::npos) << strict.error().Text();
    EXPECT_NE(strict.error().Text().find("syntax error"), std::string::npos) << strict.error().Text();
    EXPECT_FALSE(ParseJSON(""));
    EXPECT_FALSE(ParseJSON("[1,", true));
    // Key order is kept.
    EXPECT_EQ(ParseJSON(R"({"b":1,"a":2})")->dump(), R"({"b":1,"a":2})");
}

}  // namespace
}  // namespace korvane::base
