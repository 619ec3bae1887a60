// SVG path data ("M15.5 14h-.79l-.28-.27A6.471…z") to outlines of moves, lines, cubics and closes, in
// absolute coordinates. Used at build time to encode the interface's glyphs, and by its tests.
#pragma once

#include "base/error.h"
#include "gui/toolkit/vector.h"

#include <string_view>
#include <vector>

namespace korvane::gui::icons {

// Parses path data: commands M m L l H h V v C c S s Q q T t A a Z z, implicit repeats (extra pairs after a
// move are lines), numbers such as "-.5", ".49.49", "1-2" and "1e-3". Arcs become cubics; quadratics are
// raised to cubics. Errors: "path data at offset N: <what>".
base::Result<std::vector<toolkit::PathOp>> ParsePath(std::string_view d);

}  // namespace korvane::gui::icons
