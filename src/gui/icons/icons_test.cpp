#include "gui/icons/encoding.h"
#include "gui/icons/icons.h"
#include "gui/icons/svgpath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane::gui::icons {
namespace {

using toolkit::PathOp;
using toolkit::PointF;

std::string kinds(const std::vector<PathOp>& ops) {
    std::string s;
    for (const PathOp& op : ops) s += "MLCZ"[op.Kind];
    return s;
}

bool near(PointF a, PointF b) { return std::abs(a.X - b.X) < 1e-3f && std::abs(a.Y - b.Y) < 1e-3f; }

TEST(ParsePath, CommandsAndNumberForms) {
    struct Case {
        const char* d;
        const char* kinds;
        PointF last;  // end point of the last drawing op
    } cases[] = {
        {"M1 2 3 4 5 6z", "MLLZ", {5, 6}},              // pairs after a move are lines
        {"m1 2 3 4", "ML", {4, 6}},                      // relative, and implicit relative lines
        {"M0 0h.5v-1.5H3V.49.49", "MLLLLL", {3, 0.49f}},  // ".49.49" is two numbers; V repeats
        {"M1-2L3-4", "ML", {3, -4}},                     // "1-2": the minus starts a number
        {"M0 0C1 0 2 1 2 2S3 4 4 4", "MCC", {4, 4}},
        {"M0 0Q1 1 2 0T4 0", "MCC", {4, 0}},
        {"M1e1 0L2E-1 0", "ML", {0.2f, 0}},
        {"M0 0A1 1 0 0 1 2 0", "MCC", {2, 0}},           // a half circle: two quarter cubics
        {"M0 0a1 1 0 011 1", "MC", {1, 1}},              // flags without separators
    };
    for (auto c : cases) {
        auto ops = ParsePath(c.d);
        ASSERT_TRUE(ops) << c.d << ": " << ops.error().Text();
        EXPECT_EQ(kinds(*ops), c.kinds) << c.d;
        const PathOp* last = nullptr;
        for (const PathOp& op : *ops) {
            if (op.Kind != PathOp::Close) last = &op;
        }
        ASSERT_TRUE(last);
        EXPECT_TRUE(near(last->P[last->Kind == PathOp::Cubic ? 2 : 0], c.last)) << c.d;
    }
}

TEST(ParsePath, SmoothCubicReflectsThePreviousControlPoint) {
    auto ops = ParsePath("M0 0C0 1 1 2 2 2S4 1 4 0");
    ASSERT_TRUE(ops);
    EXPECT_TRUE(near((*ops)[2].P[0], {3, 2}));
    auto arc = ParsePath("M0 1A1 1 0 0 1 2 1");  // the top half of a unit circle about (1, 1)
    ASSERT_TRUE(arc);
    EXPECT_TRUE(near((*arc)[1].P[2], {1, 0}));
}

TEST(ParsePath, RejectsMalformedData) {
    for (const char* d : {"1 2", "M1", "M0 0L1", "M0 0X1 1", "M0 0A1 1 0 2 1 3 3", "M0 0Z 1 1"}) {
        EXPECT_FALSE(ParsePath(d)) << d;
    }
    EXPECT_EQ(ParsePath("M0 0L1").error().Text(), "path data at offset 6: line needs x y");
}

TEST(Encoding, RoundTripsAndChecksEveryPart) {
    std::vector<PathOp> ops = {{PathOp::Move, {{-24, 24}}}, {PathOp::Cubic, {{1.5f, -2}, {3, 4}, {23.984375f, 0}}},
                               {PathOp::Close, {}}};
    std::vector<uint8_t> b = Encode(ops);
    auto back = Decode(b);
    ASSERT_TRUE(back) << back.error().Text();
    EXPECT_EQ(kinds(*back), "MCZ");
    EXPECT_TRUE(near((*back)[1].P[2], {23.984375f, 0}));

    struct Case {
        std::vector<uint8_t> data;
        const char* err;
    } bad[] = {
        {{'K', 'V', 'X', 1, 48, 0, 0}, "bad header"},
        {{'K', 'V', 'I', 1, 24, 0, 0}, "bad header"},
        {{'K', 'V', 'I', 1, 48, 1, 0}, "truncated glyph"},
        {{'K', 'V', 'I', 1, 48, 1, 0, 9}, "unknown op 9"},
        {{'K', 'V', 'I', 1, 48, 1, 0, 0, 0, 0x40, 0, 0}, "coordinate outside the view box"},  // x = 256
        {{'K', 'V', 'I', 1, 48, 0, 0, 3}, "trailing bytes"},
    };
    for (auto& c : bad) {
        auto r = Decode(c.data);
        ASSERT_FALSE(r) << c.err;
        EXPECT_EQ(r.error().Text(), c.err);
    }
}

TEST(Icons, AreReadyAndFillTheirShapes) {
    for (const toolkit::VectorIcon* ic : {&Power, &Shield, &Lock, &Check, &Search, &Gear, &Person, &Cross, &ChevronRight,
                                     &Alert, &ArrowBack, &OpenInNew, &Refresh, &VerifiedUser, &Autorenew, &ExitToApp,
                                     &SystemUpdate, &Info, &Help}) {
        EXPECT_FALSE(ic->Empty());
    }
    // Close (a cross): covered where the bars meet, empty in the corners.
    const toolkit::Image& img = Cross.Raster(48);
    ASSERT_EQ(img.Width(), 48);
    auto alpha = [&](int x, int y) { return img.Pixels()[size_t(y * 48 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(24, 24), 255);
    EXPECT_EQ(alpha(2, 2), 0);
    EXPECT_EQ(alpha(24, 4), 0);
    // Info (outlined): a ring with a hole at its centre's side.
    const toolkit::Image& info = Info.Raster(48);
    auto a2 = [&](int x, int y) { return info.Pixels()[size_t(y * 48 + x) * 4 + 3]; };
    EXPECT_EQ(a2(12, 24), 0);   // inside the ring, beside the letter
    EXPECT_GT(a2(5, 24), 200);  // on the ring
}

}  // namespace
}  // namespace korvane::gui::icons
