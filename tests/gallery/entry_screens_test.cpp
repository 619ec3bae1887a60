// The splash, unreachable, introduction, sign-in and settings screens in fixed states (korvane-gallery
// --screen) under a virtual X server, at 1× and 1.5×: the pixels that say each state is drawn as it should.
#include "gallery/shot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using korvane::shottest::Rect;
using korvane::shottest::RGB;
using korvane::shottest::Shot;

constexpr RGB kBackground{0x0B, 0x0B, 0x0C}, kTextPrimary{0xFA, 0xFA, 0xFA}, kAccent{0x10, 0xB9, 0x81},
    kWarning{0xF5, 0x9E, 0x0B}, kDanger{0xEF, 0x44, 0x44}, kGold{0xFB, 0xBF, 0x24},
    kBorderStrong{0x2F, 0x31, 0x38};
// Tint(Background, Warning, 0.12): the unreachable screen's badge.
constexpr RGB kBadge{0x28, 0x1E, 0x0A};

// The longest run of one colour along a row, over all rows: where a wide button is and how wide it is.
struct Span {
    int y = -1, x0 = 0, x1 = 0;
    int width() const { return x1 - x0; }
};
Span widest(const Shot& s, RGB c, int tol, Rect area) {
    Span best;
    for (int y = std::max(0, area.y0); y < std::min(s.h, area.y1); y++) {
        int start = -1;
        for (int x = std::max(0, area.x0); x <= std::min(s.w, area.x1); x++) {
            bool in = x < std::min(s.w, area.x1) && s.is(x, y, c, tol);
            if (in && start < 0) start = x;
            if (!in && start >= 0) {
                if (x - start > best.width()) best = {y, start, x};
                start = -1;
            }
        }
    }
    return best;
}

// The smallest rectangle holding every pixel of the colour in the area (x1 < x0 when there is none).
Rect bounds(const Shot& s, RGB c, int tol, Rect area) {
    Rect b{area.x1, area.y1, area.x0, area.y0};
    for (int y = std::max(0, area.y0); y < std::min(s.h, area.y1); y++) {
        for (int x = std::max(0, area.x0); x < std::min(s.w, area.x1); x++) {
            if (!s.is(x, y, c, tol)) continue;
            b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
        }
    }
    return b;
}

class EntryScreens : public ::testing::TestWithParam<float> {
protected:
    float scale = GetParam();
    int dp(float v) const { return int(std::lround(v * scale)); }
    Rect all(const Shot& s) const { return {0, 0, s.w, s.h}; }
    // Shots of the named states, in order, at this scale.
    std::vector<Shot> shots(std::vector<std::string> names, int width = 1120) {
        std::vector<std::string> args;
        for (const auto& n : names) args.push_back("--screen " + n + " --scale " + std::to_string(scale));
        auto v = korvane::shottest::Capture(args);
        for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(v[i].w, dp(float(width))) << names[i] << ": no screenshot";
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
    auto v = shots({"splash", "unreachable-lost", "onboarding-3", "login-invite-error", "login-copied", "login-long",
                    "settings-update-failed", "settings-update-dialog"});
    auto shortWindow = shots({"onboarding-short"}, 910);
    if (v[0].w == 0 || shortWindow[0].w == 0) return;
    const Shot &splash = v[0], &unreachable = v[1], &intro = v[2], &declined = v[3], &copied = v[4], &longer = v[5],
               &failed = v[6], &update = v[7], &tight = shortWindow[0];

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
        EXPECT_NEAR(widest(unreachable, kTextPrimary, 3, all(unreachable)).width(), dp(280), 2);
        EXPECT_GT(unreachable.count(all(unreachable), kWarning, 20), dp(200));
        expectNothingBeside(unreachable, 520, "unreachable");
    }
    {
        SCOPED_TRACE("introduction: the last page's dot is the 20 dp pill, above a button across the column");
        Rect area{0, intro.h - dp(180), intro.w, intro.h};
        Span button = widest(intro, kTextPrimary, 3, area);
        EXPECT_NEAR(button.width(), dp(620 - 48), 2);
        Span dot = widest(intro, kTextPrimary, 3, {0, area.y0, intro.w, button.y - dp(30)});
        EXPECT_NEAR(dot.width(), dp(20), 2);
        // Dots of 7, 7 and 20 dp with 7 dp between them, centred: the pill is last.
        EXPECT_NEAR(dot.x0, intro.w / 2 - dp(48) / 2 + dp(28), 2);
        expectNothingBeside(intro, 620, "introduction");
    }
    {
        SCOPED_TRACE("introduction in a short window: the page's thumb, and the button whole at the bottom");
        int right = (tight.w + dp(620)) / 2;
        EXPECT_GT(tight.count({right - dp(10), 0, right, tight.h}, kBorderStrong, 2), dp(28) * dp(4) / 2);
        EXPECT_NEAR(widest(tight, kTextPrimary, 3, {0, tight.h - dp(160), tight.w, tight.h}).width(), dp(620 - 48), 2);
    }
    {
        SCOPED_TRACE("sign-in: the button across the column, the banner only with an error, Copied in green");
        for (const Shot* s : {&declined, &copied, &longer}) {
            EXPECT_NEAR(widest(*s, kTextPrimary, 3, all(*s)).width(), dp(440 - 48), 2);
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
        Rect toggle = bounds(failed, kAccent, 3, all(failed));
        EXPECT_NEAR(toggle.x1 - toggle.x0, dp(44), dp(4));
        EXPECT_NEAR(toggle.y1 - toggle.y0, dp(26), dp(4));
        EXPECT_GT(failed.count(toggle, kAccent, 3), dp(44) * dp(26) / 3);
        EXPECT_GT(failed.count(all(failed), kWarning, 10), dp(5));
        EXPECT_GT(failed.count(all(failed), kDanger, 10), dp(100));
        // The update confirmation: the accent button across the card, the gold icon above it.
        EXPECT_NEAR(widest(update, kAccent, 6, all(update)).width(), dp(340 - 44), 3);
        EXPECT_GT(update.count(all(update), kGold, 10), dp(20));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, EntryScreens, ::testing::Values(1.0f, 1.5f),
                         [](const auto& info) { return std::string(info.param == 1.0f ? "x1" : "x1_5"); });

}  // namespace
