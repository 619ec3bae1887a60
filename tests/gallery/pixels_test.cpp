// Runs korvane-gallery under a virtual X server and checks pixels that matter in its screenshot: a flag's
// colours inside its tile, the accent stroke of a selected tile, text actually drawn, and a rounded clip
// cutting a corner. The gallery reports where those elements landed.
#include "gallery/shot.h"

#include <gtest/gtest.h>

namespace {

using korvane::shottest::near;
using korvane::shottest::Rect;
using korvane::shottest::Shot;

class Gallery : public ::testing::TestWithParam<const char*> {};

TEST_P(Gallery, DrawsWhatMatters) {
    Shot s = korvane::shottest::Capture({std::string("--frames 8 --scale ") + GetParam()}, true)[0];
    ASSERT_GT(s.w, 0) << "the gallery did not write a screenshot";
    for (const char* p : {"flag-de", "selected-tile", "title-text", "clip-demo"}) ASSERT_TRUE(s.probes.contains(p)) << p;

    // Germany's flag: black, red and gold stripes inside the tile.
    Rect f = s.probes["flag-de"];
    int h = f.y1 - f.y0;
    EXPECT_TRUE(near(s.at(f.cx(), f.y0 + h / 6), {0, 0, 0}, 30));
    EXPECT_TRUE(near(s.at(f.cx(), f.cy()), {0xFF, 0, 0}, 30));
    EXPECT_TRUE(near(s.at(f.cx(), f.y1 - h / 6), {0xFF, 0xCC, 0}, 30));

    // The selected tile's edge is the accent-tinted stroke; inside it, the Panel fill.
    Rect t = s.probes["selected-tile"];
    EXPECT_TRUE(near(s.at(t.x0, t.cy()), {17, 77, 59}, 12));
    EXPECT_TRUE(near(s.at(t.x0 + 4, t.cy()), {0x12, 0x13, 0x16}, 6));

    // The title is drawn: bright text pixels on the dark background.
    Rect w = s.probes["title-text"];
    int bright = 0, dark = 0;
    for (int y = w.y0; y < w.y1; y++) {
        for (int x = w.x0; x < w.x1; x++) {
            int v = s.at(x, y)[0];
            bright += v > 200;
            dark += v < 30;
        }
    }
    EXPECT_GT(bright, (w.x1 - w.x0) * (w.y1 - w.y0) / 20);
    EXPECT_GT(dark, 0);

    // Content filling a rounded container: its corner is cut to the background, its middle is the content.
    Rect c = s.probes["clip-demo"];
    EXPECT_TRUE(near(s.at(c.x0 + 1, c.y0 + 1), {0x0B, 0x0B, 0x0C}, 4));
    EXPECT_TRUE(near(s.at(c.cx(), c.cy()), {0xEF, 0x44, 0x44}, 4));
    EXPECT_TRUE(near(s.at(c.cx(), c.y0 + 1), {0xEF, 0x44, 0x44}, 4));  // straight edges are not cut
}

INSTANTIATE_TEST_SUITE_P(Scales, Gallery, ::testing::Values("1", "1.5"),
                         [](const auto& info) { return std::string(info.param[1] ? "x1_5" : "x1"); });

}  // namespace
