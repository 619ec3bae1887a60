#include "gui/tray/icon.h"

#include "gui/theme/theme.h"

#include <gtest/gtest.h>
#include <stb_image.h>

using namespace korvane;
using namespace korvane::gui;
using tray::Pixels;
using toolkit::NRGBA;

namespace {

NRGBA at(const Pixels& img, int x, int y) {
    const uint8_t* p = &img.RGBA[(size_t(y) * size_t(img.Size) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(Icon, DotAndRingAt16Pixels) {
    auto plain = tray::iconImage(16, false);
    auto up = tray::iconImage(16, true);
    ASSERT_TRUE(plain) << plain.error().Text();
    ASSERT_TRUE(up) << up.error().Text();
    ASSERT_EQ(up->Size, 16);
    ASSERT_EQ(up->RGBA.size(), 16u * 16 * 4);
    // Centre 11.48, radius 3.52, ring 1 px: along row and column 11 the pixels 8 to 14 lie wholly in the
    // dot, 7 and 15 wholly in the ring, and 6 wholly outside both.
    for (int i = 8; i <= 14; ++i) {
        EXPECT_EQ(at(*up, i, 11), theme::Accent) << "x " << i;
        EXPECT_EQ(at(*up, 11, i), theme::Accent) << "y " << i;
    }
    for (int i : {7, 15}) {
        EXPECT_EQ(at(*up, i, 11), theme::Background) << "x " << i;
        EXPECT_EQ(at(*up, 11, i), theme::Background) << "y " << i;
    }
    EXPECT_EQ(at(*up, 6, 11), at(*plain, 6, 11));
    EXPECT_EQ(at(*up, 11, 6), at(*plain, 11, 6));
    // A pixel on the dot's rim mixes: neither the artwork, nor the ring, nor the dot.
    NRGBA rim = at(*up, 8, 9);
    EXPECT_NE(rim, theme::Accent);
    EXPECT_NE(rim, theme::Background);
    // Only the corner changes, and the artwork is opaque everywhere.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (x < 6 || y < 6) {
                EXPECT_EQ(at(*up, x, y), at(*plain, x, y)) << x << "," << y;
            }
            EXPECT_EQ(at(*up, x, y).A, 255) << x << "," << y;
        }
    }
}

TEST(Icon, RingWidthFollowsTheSize) {
    // At 64 pixels the ring is 4 pixels wide: centre 64 - 14.08 - 4 = 45.92, so along row 45 pixel 61 is
    // wholly ring and pixel 57 wholly dot.
    auto up = tray::iconImage(64, true);
    ASSERT_TRUE(up) << up.error().Text();
    EXPECT_EQ(at(*up, 61, 45), theme::Background);
    EXPECT_EQ(at(*up, 57, 45), theme::Accent);
}

TEST(Icon, PNGDecodesToTheSamePixels) {
    for (int size : {1, 16, 22, 48}) {
        for (bool dot : {false, true}) {
            auto png = tray::iconPNG(size, dot);
            auto img = tray::iconImage(size, dot);
            ASSERT_TRUE(png) << png.error().Text();
            ASSERT_TRUE(img) << img.error().Text();
            int w = 0, h = 0, n = 0;
            unsigned char* px = stbi_load_from_memory(png->data(), int(png->size()), &w, &h, &n, 4);
            ASSERT_NE(px, nullptr);
            EXPECT_EQ(w, size);
            EXPECT_EQ(h, size);
            EXPECT_TRUE(std::equal(img->RGBA.begin(), img->RGBA.end(), px)) << size << " " << dot;
            stbi_image_free(px);
        }
    }
}

TEST(Icon, Errors) {
    for (int size : {0, -3}) {
        auto png = tray::iconPNG(size, true);
        ASSERT_FALSE(png);
        EXPECT_EQ(png.error().Text(), fmt::format("tray icon: invalid size {}", size));
    }
    const uint8_t garbage[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    auto img = tray::iconFrom(garbage, 16, false);
    ASSERT_FALSE(img);
    EXPECT_TRUE(img.error().Text().starts_with("tray icon: decode artwork: ")) << img.error().Text();
    EXPECT_TRUE(img.error().Unwrap());
}

TEST(Blend, EndsAndRounding) {
    NRGBA c{100, 101, 0, 0}, target{200, 200, 255, 7};
    struct Case {
        double t;
        NRGBA want;
    } cases[] = {
        {0, c},
        {-1, c},
        {1, {200, 200, 255, 255}},  // the target's colour, opaque
        {2, {200, 200, 255, 255}},
        {0.5, {150, 151, 128, 128}},  // 150.5 and 127.5 round away from zero
        {0.25, {125, 126, 64, 64}},   // 125.75, 63.75
    };
    for (const Case& k : cases) {
        NRGBA got = tray::blend(c, target, k.t);
        EXPECT_EQ(got, k.want) << k.t << ": " << int(got.R) << " " << int(got.G) << " " << int(got.B) << " "
                               << int(got.A);
    }
}
