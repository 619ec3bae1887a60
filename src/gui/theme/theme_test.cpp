/*
 * Tests the colour helpers, the copy-and-change Style methods, and a Theme built from the embedded
 * assets, including tracked label layout drawn through a headless window that uses the theme's
 * shaper.
 */
#include "gui/theme/theme.h"

#include "gui/toolkit/headless.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::gui::theme {
namespace {

TEST(Tint, EndsKeepTheirOwnAlphaAndMixesAreOpaque) {
    NRGBA a{10, 20, 30, 40}, b{110, 220, 130, 50};
    EXPECT_EQ(Tint(a, b, 0), a);
    EXPECT_EQ(Tint(a, b, -1), a);
    EXPECT_EQ(Tint(a, b, 1), b);
    // Each channel is the midpoint, e.g. (10 + 110) / 2 = 60, and the alpha becomes 255 rather
    // than either input's 40 or 50.
    EXPECT_EQ(Tint(a, b, 0.5f), (NRGBA{60, 120, 80, 255}));
    EXPECT_EQ(Tint(Panel, White, 0.1f), (NRGBA{0x29, 0x2A, 0x2D, 255}));  // truncated, not rounded
}

TEST(Fade, FollowsTheCurve) {
    struct Case {
        float t;
        uint8_t alpha;
    } cases[] = {{0, 255}, {-2, 255}, {0.45f, 210}, {0.5f / 12, 254}, {11.5f / 12, 22}, {1, 0}, {3, 0}};
    for (auto c : cases) EXPECT_EQ(Fade(c.t).A, c.alpha) << c.t;
    EXPECT_EQ(Fade(1), (NRGBA{0, 0, 0, 0}));
    // Only the alpha follows the curve; the colour stays Background's.
    EXPECT_EQ(Fade(0.45f).R, Background.R);
}

TEST(Style, MethodsChangeOneThingAndSizedResetsLineHeight) {
    Style s = Footnote.Sized(12);
    EXPECT_EQ(s.Size, 12);
    EXPECT_EQ(s.LineHeight, 0);
    EXPECT_EQ(Footnote.LineHeight, 18);
    EXPECT_EQ(Callout.Centered().Alignment, toolkit::TextAlign::Middle);
    EXPECT_EQ(Mono(16).Family, MonoFamily);
    EXPECT_EQ(Mono(16).LineHeight, 0);
    // Eyebrow's Medium weight, 100, is added to 400.
    EXPECT_EQ(Eyebrow.Font(), (toolkit::Font{std::string(MonoFamily), 500}));
}

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto t = New();
        ASSERT_TRUE(t) << t.error().Text();
        th = std::move(*t);
        th->Prepare({1, 1});
    }
    std::unique_ptr<Theme> th;
};

TEST_F(ThemeTest, EmbedsTheMarkAndResolvesFamilies) {
    EXPECT_EQ(th->Mark.Width(), 1024);
    EXPECT_EQ(th->Mark.Height(), 1024);
    EXPECT_EQ(th->Shaper.Resolve(Mono(12).Font()).Family, "Geist Mono");
    // Bold, 300, plus 400 gives 700, the weight of the embedded bold face.
    EXPECT_EQ(th->Shaper.Resolve(Mono(12).Weighted(Bold).Font()).Weight, 700);
    // Which sans family exists depends on the machine; it must be one of the list, not a substitute.
    std::string sans = th->Shaper.Resolve(Body.Font()).Family;
    EXPECT_FALSE(sans.empty());
    EXPECT_NE(SansFamily.find(sans), std::string_view::npos);
}

TEST_F(ThemeTest, TrackedLabelsPlaceCodePointsApart) {
    toolkit::Headless hl(600, 200, 1, &th->Shaper);
    toolkit::Dimensions empty, eyebrow, plain, title, titleUntracked;
    hl.Frame([](toolkit::LayoutContext) {});  // bakes the prepared sizes
    hl.Frame([&](toolkit::LayoutContext gtx) {
        // Clearing the minimum lets each label report its own size instead of being stretched to
        // the frame's.
        gtx.Constraints.Min = {};
        empty = th->Label(gtx, Eyebrow, "");
        eyebrow = th->Label(gtx, Eyebrow, "ABC");
        plain = th->Label(gtx, Eyebrow.Tracked(0), "ABC");
        title = th->Label(gtx, Title, "Ab");  // -0.3 sp rounds to 0 px
        titleUntracked = th->Label(gtx, Title.Tracked(0), "A");
    });
    EXPECT_EQ(empty.Size, (toolkit::Point{0, 0}));
    EXPECT_EQ(eyebrow.Baseline, 0);
    EXPECT_EQ(eyebrow.Size.X, plain.Size.X + 2 * 2);  // 2 sp between each of three code points (monospace)
    // The two-code-point title must be wider than one code point alone, so the tracked path still
    // advances by each width.
    EXPECT_GT(title.Size.X, titleUntracked.Size.X);
}

}  // namespace
}  // namespace korvane::gui::theme
