// Screenshots of korvane-gallery under a virtual X server, and pixel checks on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane::shottest {

struct Rect {
    int x0, y0, x1, y1;
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

struct RGB {
    int r, g, b;
};

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::map<std::string, Rect> probes;  // where the gallery's checked elements landed
    const uint8_t* at(int x, int y) const { return &px[size_t(y * w + x) * 4]; }
    bool is(int x, int y, RGB c, int tol) const;
    // Pixels within tol of the colour inside the rectangle.
    int count(Rect r, RGB c, int tol) const;
};

::testing::AssertionResult near(const uint8_t* p, RGB c, int tol);

// The window's palette as screenshots show it.
namespace colour {
inline constexpr RGB Background{0x0B, 0x0B, 0x0C}, Border{0x24, 0x26, 0x2B}, BorderStrong{0x2F, 0x31, 0x38},
    Accent{0x10, 0xB9, 0x81}, DangerDeep{0xB9, 0x1C, 0x1C}, AccentDeep{0x04, 0x78, 0x57};
}

// Where the main screen puts things in a window at a scale (px per dp).
struct MainScreen {
    float scale = 1;
    int dp(float v) const;
    // The hairline right of the sidebar: exactly at 272 dp, over the middle half of the height.
    ::testing::AssertionResult Hairline(const Shot& s) const;
    // The status block's headline.
    Rect Headline() const;
    // The big button's centre: on the home screen's middle line, half a button below the top of its ring.
    std::optional<std::pair<int, int>> HeroCentre(const Shot& s, RGB ring) const;
};

// The bounding box of the pixels within tol of the colour inside the rectangle, if there are any.
std::optional<Rect> Box(const Shot& s, Rect within, RGB c, int tol);

// The longest run of pixels within tol of the colour along one row of the rectangle, over all its rows:
// where a wide button is and how wide it is. y is -1 when there is none.
struct Span {
    int y = -1, x0 = 0, x1 = 0;
    int width() const { return x1 - x0; }
    int cx() const { return (x0 + x1) / 2; }
};
Span Widest(const Shot& s, Rect within, RGB c, int tol);

// A PNG file as a shot; empty when it cannot be read.
Shot Load(const std::string& png);

// Runs korvane-gallery once per argument list, all on one virtual X server of its own whose screen is larger
// than any window (so its pointer rests outside them), and loads each screenshot (with its probes, when asked for).
// A shot that could not be taken comes back empty.
std::vector<Shot> Capture(const std::vector<std::string>& argLists, bool probes = false);

}  // namespace korvane::shottest
