// The compact glyph encoding the program carries: outlines in a 48-unit view box centred on the origin
// (−24 to 24 on both axes), coordinates as 16-bit fixed point with 6 fractional bits.
//
//   "KVI" 0x01 | u8 view box size (48) | u16 op count | ops: u8 kind (0 move, 1 line, 2 cubic, 3 close),
//   then 1, 1, 3 or 0 points of two little-endian int16 each.
#pragma once

#include "base/error.h"
#include "gui/toolkit/vector.h"

#include <cstdint>
#include <span>
#include <vector>

namespace korvane::gui::icons {

inline constexpr float kViewMin = -24, kViewSize = 48;

std::vector<uint8_t> Encode(const std::vector<toolkit::PathOp>& ops);
// Checks the header and every op. Errors: "bad header", "truncated glyph", "unknown op N",
// "coordinate outside the view box", "trailing bytes".
base::Result<std::vector<toolkit::PathOp>> Decode(std::span<const uint8_t> data);

}  // namespace korvane::gui::icons
