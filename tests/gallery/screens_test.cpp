// The window's screens in fixed states (korvane-gallery --screen) under a virtual X server, at 1× and 1.5×:
// the sidebar's exact width, the accent headline and the glow only while protected, and the disconnect
// confirmation over its scrim.
#include "gallery/shot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using korvane::shottest::near;
using korvane::shottest::Rect;
using korvane::shottest::Shot;
namespace colour = korvane::shottest::colour;

class Screens : public ::testing::TestWithParam<float> {
protected:
    korvane::shottest::MainScreen screen{GetParam()};
    int dp(float v) const { return screen.dp(v); }

    // How much greener than red the ring between the disc and the outer ring is, on average.
    double glowGreen(const Shot& s, std::pair<int, int> c) const {
        double sum = 0;
        int n = 0;
        for (int y = c.second - dp(110); y <= c.second + dp(110); y++) {
            for (int x = c.first - dp(110); x <= c.first + dp(110); x++) {
                double d = std::hypot(x - c.first, y - c.second);
                if (d < dp(94.6f) + 3 || d > dp(110) - 4) continue;
                const uint8_t* p = s.at(x, y);
                sum += int(p[1]) - int(p[0]);
                n++;
            }
        }
        return n ? sum / n : 0;
    }
};

TEST_P(Screens, HomeSidebarGlowAndDialog) {
    std::string sc = " --scale " + std::to_string(screen.scale);
    auto shots = korvane::shottest::Capture({"--screen home-disconnected" + sc, "--screen home-connected" + sc,
                                             "--screen disconnect-dialog" + sc});
    const Shot &off = shots[0], &on = shots[1], &dialog = shots[2];
    for (const Shot& s : shots) ASSERT_EQ(s.w, dp(1120)) << "a screenshot is missing or has the wrong size";

    EXPECT_TRUE(screen.Hairline(off));
    EXPECT_TRUE(screen.Hairline(on));

    // The headline is in the accent colour only while protected.
    int area = dp(320) * dp(50);
    EXPECT_EQ(off.count(screen.Headline(), colour::Accent, 40), 0);
    EXPECT_GT(on.count(screen.Headline(), colour::Accent, 40), area / 20);

    // The glow shows between the disc and the outer ring only while protected.
    auto cOff = screen.HeroCentre(off, colour::BorderStrong), cOn = screen.HeroCentre(on, colour::Accent);
    ASSERT_TRUE(cOff && cOn) << "no ring found";
    EXPECT_NEAR(cOff->second, cOn->second, 2);
    EXPECT_EQ(glowGreen(off, *cOff), 0);
    EXPECT_GT(glowGreen(on, *cOn), 0.4);

    // The confirmation: its two buttons over a scrim that dims everything else, the hairline included.
    EXPECT_GT(dialog.count({0, 0, dialog.w, dialog.h}, colour::DangerDeep, 6), dp(200) * dp(30));
    EXPECT_GT(dialog.count({0, 0, dialog.w, dialog.h}, colour::AccentDeep, 6), dp(200) * dp(30));
    EXPECT_TRUE(near(dialog.at(dp(272), dialog.h - dp(20)), {15, 16, 17}, 3));
    EXPECT_EQ(dialog.count(screen.Headline(), colour::Accent, 40), 0);
    EXPECT_TRUE(near(dialog.at(dp(10), dp(300)), colour::Background, 3));
}

INSTANTIATE_TEST_SUITE_P(Scales, Screens, ::testing::Values(1.0f, 1.5f),
                         [](const auto& info) { return std::string(info.param == 1.0f ? "x1" : "x1_5"); });

}  // namespace
