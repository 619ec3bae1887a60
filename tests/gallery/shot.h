// Screenshots of korvane-gallery under a virtual X server, and pixel checks on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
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

// Runs korvane-gallery once per argument list, all on one virtual X server whose screen is larger than any
// window (so its pointer rests outside them), and loads each screenshot (with its probes, when asked for).
// A shot that could not be taken comes back empty.
std::vector<Shot> Capture(const std::vector<std::string>& argLists, bool probes = false);

}  // namespace korvane::shottest
