/*
 * Tests flag lookup in three parts. Key trims whitespace, lower-cases, and accepts only two ASCII
 * letters. The built-in set is checked for its size, its membership and one decoded image. A Set
 * built from a file-list callback and a reader callback is checked for caching both reads and
 * failed decodes.
 */
#include "gui/flags/flags.h"

#include <gtest/gtest.h>

namespace korvane::gui::flags {
namespace {

TEST(Key, TrimsLowerCasesAndWantsTwoLetters) {
    struct Case {
        const char* code;
        const char* key;
    } cases[] = {{"DE", "de"}, {" De\t", "de"}, {"deu", ""}, {"d1", ""}, {"", ""}, {"d", ""}, {"é", ""}, {"d e", ""}};
    // Each failing case prints its input in quotes, so inputs made of whitespace stay visible in
    // the output.
    for (auto c : cases) EXPECT_EQ(Key(c.code), c.key) << '"' << c.code << '"';
}

TEST(BuiltIn, HoldsEveryCodeAsA96By72Image) {
    EXPECT_EQ(Codes().size(), 251u);
    EXPECT_TRUE(Has(" DE "));
    EXPECT_TRUE(Has("eu"));
    EXPECT_TRUE(Has("XK"));
    EXPECT_FALSE(Has("deu"));
    EXPECT_FALSE(Has("zz"));
    auto de = Op("de");
    ASSERT_TRUE(de);
    EXPECT_EQ(de->Width(), 96);
    EXPECT_EQ(de->Height(), 72);
    // Germany: black, red and gold stripes.
    auto px = [&](int x, int y) { return de->Pixels().subspan(size_t(y * 96 + x) * 4, 4); };
    EXPECT_LT(px(48, 10)[0], 30);
    EXPECT_GT(px(48, 36)[0], 180);
    EXPECT_LT(px(48, 36)[1], 40);
    EXPECT_GT(px(48, 62)[1], 180);
    EXPECT_FALSE(Op("deu"));
}

TEST(Set, ReadsEachFileOnceAndRemembersFailures) {
    int reads = 0;
    static const uint8_t junk[] = {1, 2, 3};
    Set set([] { return std::vector<std::string>{"xx.png", "LICENSE", "yy.txt"}; },
            [&](std::string_view) -> std::optional<std::span<const uint8_t>> {
                reads++;
                return std::span<const uint8_t>(junk);
            });
    // Of the three listed names, only the .png entry counts as a flag here.
    EXPECT_TRUE(set.Has("XX"));
    EXPECT_FALSE(set.Has("yy"));
    EXPECT_FALSE(set.Op("xx"));
    EXPECT_FALSE(set.Op(" xx "));
    EXPECT_FALSE(set.Op("yy"));  // no flag: the file is not even opened
    // The junk bytes fail to decode on the first Op call. The later Op calls for "xx" reuse that
    // remembered failure instead of reading again, so the reader ran once.
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace korvane::gui::flags
