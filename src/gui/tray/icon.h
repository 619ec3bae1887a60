// The icon's artwork at the size a notification area asks for: the brand mark on a dark square, and, while
// the tunnel is up, a green dot in a dark ring in the lower right corner.
#pragma once

#include "base/error.h"
#include "gui/toolkit/geom.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korvane::gui::tray {

// Square RGBA pixels, not premultiplied, row by row from the top left.
struct Pixels {
    int Size = 0;
    std::vector<uint8_t> RGBA;
};

// The artwork scaled to size × size (Catmull-Rom), with the dot when `dot` is set.
// Errors: "tray icon: invalid size %d", "tray icon: decode artwork: %w".
base::Result<Pixels> iconImage(int size, bool dot);

// The same image as PNG bytes. Errors: those of iconImage and "tray icon: encode: %w".
base::Result<std::vector<uint8_t>> iconPNG(int size, bool dot);

// iconImage from other artwork bytes (a square PNG).
base::Result<Pixels> iconFrom(std::span<const uint8_t> artwork, int size, bool dot);

// Draws the dot and its ring into an image of side img.Size, sampling 4 × 4 points per pixel.
void drawDot(Pixels& img);

// c moved towards target by t: c itself for t ≤ 0, the opaque target for t ≥ 1, otherwise each channel
// (alpha included, the target's being 255) mixed and rounded to the nearest, halves away from zero.
toolkit::NRGBA blend(toolkit::NRGBA c, toolkit::NRGBA target, double t);

}  // namespace korvane::gui::tray
