// The window's screens in fixed states (korvane-gallery --screen) under a virtual X server, at 1× and 1.5×:
// the sidebar's exact width, the accent headline and the glow only while protected, and the disconnect
// confirmation over its scrim.
#include "gallery/shot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using korvane::shottest::near;
using korvane::shottest::Rect;
using korvane::shottest::RGB;
using korvane::shottest::Shot;

constexpr RGB kBackground{0x0B, 0x0B, 0x0C}, kBorder{0x24, 0x26, 0x2B}, kBorderStrong{0x2F, 0x31, 0x38},
    kAccent{0x10, 0xB9, 0x81}, kDangerDeep{0xB9, 0x1C, 0x1C}, kAccentDeep{0x04, 0x78, 0x57};

class Screens : public ::testing::TestWithParam<float> {
protected:
    float scale = GetParam();
    int dp(float v) const { return int(std::lround(v * scale)); }

    // The sidebar's hairline: exactly at 272 dp, over the whole height.
    void expectHairline(const Shot& s) {
        int x = dp(272);
        for (int y = s.h / 4; y < 3 * s.h / 4; y += 7) {
            ASSERT_TRUE(near(s.at(x, y), kBorder, 3)) << "x " << x << " y " << y;
            ASSERT_FALSE(s.is(x - 1, y, kBorder, 3)) << "x " << x - 1 << " y " << y;
            ASSERT_FALSE(s.is(x + 1, y, kBorder, 3)) << "x " << x + 1 << " y " << y;
        }
    }
    // Where the status headline sits.
    Rect headline(const Shot&) const { return {dp(273 + 28), dp(100), dp(273 + 28 + 320), dp(150)}; }
    // The big button's centre: on the home screen's middle line, half a button below the ring's top.
    std::pair<int, int> heroCentre(const Shot& s, RGB ring) const {
        int cx = (dp(273) + s.w) / 2;
        for (int y = dp(200); y < s.h; y++) {
            if (s.is(cx, y, ring, 12)) return {cx, y + dp(110)};
        }
        return {cx, -1};
    }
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
    std::string sc = " --scale " + std::to_string(scale);
    auto shots = korvane::shottest::Capture({"--screen home-disconnected" + sc, "--screen home-connected" + sc,
                                             "--screen disconnect-dialog" + sc});
    const Shot &off = shots[0], &on = shots[1], &dialog = shots[2];
    for (const Shot& s : shots) ASSERT_EQ(s.w, dp(1120)) << "a screenshot is missing or has the wrong size";

    expectHairline(off);
    expectHairline(on);

    // The headline is in the accent colour only while protected.
    int area = dp(320) * dp(50);
    EXPECT_EQ(off.count(headline(off), kAccent, 40), 0);
    EXPECT_GT(on.count(headline(on), kAccent, 40), area / 20);

    // The glow shows between the disc and the outer ring only while protected.
    auto cOff = heroCentre(off, kBorderStrong), cOn = heroCentre(on, kAccent);
    ASSERT_GT(cOff.second, 0) << "no ring found";
    ASSERT_GT(cOn.second, 0) << "no ring found";
    EXPECT_NEAR(cOff.second, cOn.second, 2);
    EXPECT_EQ(glowGreen(off, cOff), 0);
    EXPECT_GT(glowGreen(on, cOn), 0.4);

    // The confirmation: its two buttons over a scrim that dims everything else, the hairline included.
    EXPECT_GT(dialog.count({0, 0, dialog.w, dialog.h}, kDangerDeep, 6), dp(200) * dp(30));
    EXPECT_GT(dialog.count({0, 0, dialog.w, dialog.h}, kAccentDeep, 6), dp(200) * dp(30));
    EXPECT_TRUE(near(dialog.at(dp(272), dialog.h - dp(20)), {15, 16, 17}, 3));
    EXPECT_EQ(dialog.count(headline(dialog), kAccent, 40), 0);
    EXPECT_TRUE(near(dialog.at(dp(10), dp(300)), kBackground, 3));
}

INSTANTIATE_TEST_SUITE_P(Scales, Screens, ::testing::Values(1.0f, 1.5f),
                         [](const auto& info) { return std::string(info.param == 1.0f ? "x1" : "x1_5"); });

}  // namespace
