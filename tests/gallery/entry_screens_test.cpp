// The splash, unreachable, introduction, sign-in and settings screens in fixed states (korvane-gallery
// --screen) under a virtual X server, at 1× and 1.5×: the pixels that say each state is drawn as it should.
#include "gallery/shot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using korvane::shottest::Rect;
using korvane::shottest::RGB;
using korvane::shottest::Shot;
using korvane::shottest::Span;

namespace colour = korvane::shottest::colour;
constexpr RGB kBackground = colour::Background, kAccent = colour::Accent, kBorderStrong = colour::BorderStrong,
              kTextPrimary{0xFA, 0xFA, 0xFA}, kWarning{0xF5, 0x9E, 0x0B}, kDanger{0xEF, 0x44, 0x44},
              kGold{0xFB, 0xBF, 0x24};
// Tint(Background, Warning, 0.12): the unreachable screen's badge.
constexpr RGB kBadge{0x28, 0x1E, 0x0A};

class EntryScreens : public ::testing::TestWithParam<float> {
protected:
    float scale = GetParam();
    int dp(float v) const { return int(std::lround(v * scale)); }
    Rect all(const Shot& s) const { return {0, 0, s.w, s.h}; }
    // Shots of the named states, in order, at this scale, and whether each came out as wide as it should.
    std::vector<Shot> shots(const std::vector<std::pair<std::string, int>>& states) {
        std::vector<std::string> args;
        for (const auto& [name, width] : states) args.push_back("--screen " + name + " --scale " + std::to_string(scale));
        auto v = korvane::shottest::Capture(args);
        for (size_t i = 0; i < v.size(); i++) {
            EXPECT_EQ(v[i].w, dp(float(states[i].second))) << states[i].first << ": no screenshot";
        }
        return v;
    }
    // Every pixel left and right of the centred column of width dp is the background.
    void expectNothingBeside(const Shot& s, float columnDp, const char* what) {
        int left = (s.w - dp(columnDp)) / 2 - 2, right = (s.w + dp(columnDp)) / 2 + 2;
        int strays = s.h * (left + s.w - right) - s.count({0, 0, left, s.h}, kBackground, 2) -
                     s.count({right, 0, s.w, s.h}, kBackground, 2);
        EXPECT_EQ(strays, 0) << what;
    }
};

// One screenshot of each state that shows something the others do not, all taken on one virtual X server.
TEST_P(EntryScreens, EachScreenDrawsWhatMatters) {
    auto v = shots({{"splash", 1120}, {"unreachable-lost", 1120}, {"onboarding-3", 1120}, {"onboarding-short", 910},
                    {"login-invite-error", 1120}, {"login-copied", 1120}, {"login-long", 1120},
                    {"settings-update-failed", 1120}, {"settings-update-dialog", 1120}});
    for (const Shot& s : v) {
        if (s.w == 0) return;
    }
    const Shot &splash = v[0], &unreachable = v[1], &intro = v[2], &tight = v[3], &declined = v[4], &copied = v[5],
               &longer = v[6], &failed = v[7], &update = v[8];

    {
        SCOPED_TRACE("splash: exactly one boot dot lit, the others small and dim");
        // The dots are the lowest thing drawn on the splash.
        Rect middle{splash.w / 2 - dp(30), 0, splash.w / 2 + dp(30), splash.h};
        int bottom = splash.h - 1;
        while (bottom > 0 && splash.count({middle.x0, bottom, middle.x1, bottom + 1}, kBackground, 2) == dp(60)) bottom--;
        ASSERT_GT(bottom, splash.h / 2) << "no boot dots";
        int lit = 0, dim = 0;
        for (int i = 0; i < 3; i++) {
            int cx = splash.w / 2 - dp(22) + dp(18) * i + dp(4);
            Rect cell{cx - 1, bottom - dp(5), cx + 1, bottom - dp(3)};
            lit += splash.count(cell, kTextPrimary, 20) > 0;
            dim += splash.count(cell, {70, 70, 71}, 3) > 0;
        }
        EXPECT_EQ(lit, 1);
        EXPECT_EQ(dim, 2);
    }
    {
        SCOPED_TRACE("unreachable: the badge, a 280 dp retry button, the reason in Warning, nothing beside");
        EXPECT_GT(unreachable.count(all(unreachable), kBadge, 3), dp(30) * dp(30));
        EXPECT_NEAR(Widest(unreachable, all(unreachable), kTextPrimary, 3).width(), dp(280), 2);
        EXPECT_GT(unreachable.count(all(unreachable), kWarning, 20), dp(200));
        expectNothingBeside(unreachable, 520, "unreachable");
    }
    {
        SCOPED_TRACE("introduction: the last page's dot is the 20 dp pill, above a button across the column");
        Rect area{0, intro.h - dp(180), intro.w, intro.h};
        Span button = Widest(intro, area, kTextPrimary, 3);
        EXPECT_NEAR(button.width(), dp(620 - 48), 2);
        Span dot = Widest(intro, {0, area.y0, intro.w, button.y - dp(30)}, kTextPrimary, 3);
        EXPECT_NEAR(dot.width(), dp(20), 2);
        // Dots of 7, 7 and 20 dp with 7 dp between them, centred: the pill is last.
        EXPECT_NEAR(dot.x0, intro.w / 2 - dp(48) / 2 + dp(28), 2);
        expectNothingBeside(intro, 620, "introduction");
    }
    {
        SCOPED_TRACE("introduction in a short window: the page's thumb, and the button whole at the bottom");
        int right = (tight.w + dp(620)) / 2;
        EXPECT_GT(tight.count({right - dp(10), 0, right, tight.h}, kBorderStrong, 2), dp(28) * dp(4) / 2);
        EXPECT_NEAR(Widest(tight, {0, tight.h - dp(160), tight.w, tight.h}, kTextPrimary, 3).width(), dp(620 - 48), 2);
    }
    {
        SCOPED_TRACE("sign-in: the button across the column, the banner only with an error, Copied in green");
        for (const Shot* s : {&declined, &copied, &longer}) {
            EXPECT_NEAR(Widest(*s, all(*s), kTextPrimary, 3).width(), dp(440 - 48), 2);
        }
        EXPECT_GT(declined.count(all(declined), kDanger, 10), dp(100));
        EXPECT_EQ(copied.count(all(copied), kDanger, 10), 0);
        Rect card{0, copied.h / 3, copied.w, copied.h * 2 / 3};  // below the brand mark
        EXPECT_GT(copied.count(card, kAccent, 30), dp(40));
        EXPECT_EQ(longer.count(card, kAccent, 30), 0);
        EXPECT_GT(longer.count(card, kWarning, 40), 0);  // the waiting indicator's arc
        expectNothingBeside(longer, 440, "a code and a link far too long");
    }
    {
        SCOPED_TRACE("settings: a 612 dp column, the switch on, the failure in the row and in the banner");
        expectNothingBeside(failed, 612, "settings");
        auto toggle = korvane::shottest::Box(failed, all(failed), kAccent, 3);
        ASSERT_TRUE(toggle) << "the switch is not on";
        EXPECT_NEAR(toggle->x1 - toggle->x0, dp(44), dp(4));
        EXPECT_NEAR(toggle->y1 - toggle->y0, dp(26), dp(4));
        EXPECT_GT(failed.count(*toggle, kAccent, 3), dp(44) * dp(26) / 3);
        EXPECT_GT(failed.count(all(failed), kWarning, 10), dp(5));
        EXPECT_GT(failed.count(all(failed), kDanger, 10), dp(100));
        // The update confirmation: the accent button across the card, the gold icon above it.
        EXPECT_NEAR(Widest(update, all(update), kAccent, 6).width(), dp(340 - 44), 3);
        EXPECT_GT(update.count(all(update), kGold, 10), dp(20));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, EntryScreens, ::testing::Values(1.0f, 1.5f),
                         [](const auto& info) { return std::string(info.param == 1.0f ? "x1" : "x1_5"); });

}  // namespace
