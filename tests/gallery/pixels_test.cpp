// Runs korvane-gallery under a virtual X server and checks pixels that matter in its screenshot: a flag's
// colours inside its tile, the accent stroke of a selected tile, text actually drawn, and a rounded clip
// cutting a corner. The gallery reports where those elements landed.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

struct Rect {
    int x0, y0, x1, y1;
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::map<std::string, Rect> probes;
    const uint8_t* at(int x, int y) const { return &px[size_t(y * w + x) * 4]; }
};

::testing::AssertionResult near(const uint8_t* p, int r, int g, int b, int tol) {
    if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                                         << ") is not near (" << r << "," << g << "," << b << ")";
}

Shot capture(const std::string& scale) {
    const char* bin = std::getenv("KORVANE_BIN");
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("gallery-" + scale);
    std::filesystem::create_directories(dir);
    std::string png = (dir / "shot.png").string(), probes = (dir / "probes.txt").string();
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 2000x1300x24 -noreset' '" +
                      std::string(bin ? bin : ".") + "/korvane-gallery' --frames 8 --scale " + scale +
                      " --screenshot '" + png + "' --probes '" + probes + "'";
    Shot s;
    // A second try when the virtual X server lost a race for its display number with another test.
    if (std::system(cmd.c_str()) != 0 && std::system(cmd.c_str()) != 0) return s;
    int n = 0;
    unsigned char* data = stbi_load(png.c_str(), &s.w, &s.h, &n, 4);
    if (!data) return s;
    s.px.assign(data, data + size_t(s.w) * size_t(s.h) * 4);
    stbi_image_free(data);
    std::ifstream in(probes);
    std::string name;
    float x0, y0, x1, y1;
    while (in >> name >> x0 >> y0 >> x1 >> y1) s.probes[name] = {int(x0), int(y0), int(x1), int(y1)};
    std::filesystem::remove_all(dir);
    return s;
}

class Gallery : public ::testing::TestWithParam<const char*> {};

TEST_P(Gallery, DrawsWhatMatters) {
    Shot s = capture(GetParam());
    ASSERT_GT(s.w, 0) << "the gallery did not write a screenshot";
    for (const char* p : {"flag-de", "selected-tile", "title-text", "clip-demo"}) ASSERT_TRUE(s.probes.contains(p)) << p;

    // Germany's flag: black, red and gold stripes inside the tile.
    Rect f = s.probes["flag-de"];
    int h = f.y1 - f.y0;
    EXPECT_TRUE(near(s.at(f.cx(), f.y0 + h / 6), 0, 0, 0, 30));
    EXPECT_TRUE(near(s.at(f.cx(), f.cy()), 0xFF, 0, 0, 30));
    EXPECT_TRUE(near(s.at(f.cx(), f.y1 - h / 6), 0xFF, 0xCC, 0, 30));

    // The selected tile's edge is the accent-tinted stroke; inside it, the Panel fill.
    Rect t = s.probes["selected-tile"];
    EXPECT_TRUE(near(s.at(t.x0, t.cy()), 17, 77, 59, 12));
    EXPECT_TRUE(near(s.at(t.x0 + 4, t.cy()), 0x12, 0x13, 0x16, 6));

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
    EXPECT_TRUE(near(s.at(c.x0 + 1, c.y0 + 1), 0x0B, 0x0B, 0x0C, 4));
    EXPECT_TRUE(near(s.at(c.cx(), c.cy()), 0xEF, 0x44, 0x44, 4));
    EXPECT_TRUE(near(s.at(c.cx(), c.y0 + 1), 0xEF, 0x44, 0x44, 4));  // straight edges are not cut
}

INSTANTIATE_TEST_SUITE_P(Scales, Gallery, ::testing::Values("1", "1.5"),
                         [](const auto& info) { return std::string(info.param[1] ? "x1_5" : "x1"); });

}  // namespace
