/*
 * Tests the Windows registry-name parser on fixed entries, and the font lookup against the fonts
 * installed on the running machine. The table covers weight words written spaced or joined,
 * collections split at "&" with their face index, names with other words that must fail, and
 * bitmap entries without a format suffix.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvane::platform {
namespace {

TEST(RegisteredFontWeight, ReadsFamilyAndWeightWords) {
    struct Case {
        std::string_view entry, family;
        std::optional<int> weight;
        int index = 0;
    };
    const Case cases[] = {
        {"Segoe UI (TrueType)", "Segoe UI", 400},
        {"Segoe UI Semibold (TrueType)", "segoeui", 600},
        {"Inter Semi Bold (TrueType)", "Inter", 600},
        {"Inter Extra Bold (OpenType)", "Inter", 800},
        {"DejaVu Sans ExtraLight (TrueType)", "DejaVu Sans", 200},
        {"Arial Black (TrueType)", "Arial", 900},
        {"Cambria & Cambria Math (TrueType)", "Cambria Math", 400, 1},
        {"Cambria & Cambria Math (TrueType)", "Cambria", 400, 0},
        // Other faces and other families.
        {"Inter Bold Italic (TrueType)", "Inter", std::nullopt},
        {"Inter Display Bold (TrueType)", "Inter", std::nullopt},
        {"DejaVu Sans Mono (TrueType)", "DejaVu Sans", std::nullopt},
        {"Interstate (TrueType)", "Inter", std::nullopt},
        {"Arial (TrueType)", "Arial Black", std::nullopt},
        // Bitmap fonts serve no text of ours.
        {"Courier", "Courier", std::nullopt},
        {"MS Sans Serif 8,10,12,14,18,24", "MS Sans Serif", std::nullopt},
    };
    for (const Case& c : cases) {
        // Starting at -1 means a match that never sets the index fails the check; the index is
        // checked only for cases that should match.
        int index = -1;
        EXPECT_EQ(RegisteredFontWeight(c.entry, c.family, &index), c.weight) << c.entry << " / " << c.family;
        if (c.weight) {
            EXPECT_EQ(index, c.index) << c.entry;
        }
    }
}

// The machine's own fonts: the build machines carry Inter and DejaVu Sans, which Wine also registers.
TEST(FindFont, FindsInstalledFacesAndRefusesSubstitutes) {
    EXPECT_EQ(FindFont("No Such Family Anywhere", 400), std::nullopt);
    auto inter = FindFont("Inter", 600);
    // A machine without Inter skips the rest instead of failing, after the absent-family check has
    // already run.
    if (!inter) GTEST_SKIP() << "Inter is not installed";
    EXPECT_EQ(std::filesystem::path(inter->Path).filename(), "Inter-SemiBold.otf");
    EXPECT_EQ(inter->Weight, 600);
    // The lower-case family name checks that matching ignores case.
    auto regular = FindFont("inter", 400);
    ASSERT_TRUE(regular);
    EXPECT_EQ(std::filesystem::path(regular->Path).filename(), "Inter-Regular.otf");
    EXPECT_TRUE(std::filesystem::is_regular_file(regular->Path));
}

}  // namespace
}  // namespace korvane::platform
