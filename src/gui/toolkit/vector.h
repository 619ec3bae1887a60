// Vector icons: filled outlines drawn at any size in any colour.
#pragma once

#include "gui/toolkit/geom.h"
#include "gui/toolkit/image.h"

#include <map>
#include <memory>
#include <vector>

namespace korvane::gui::toolkit {

class Ops;

// One step of an outline. Contours start with Move and close by themselves; holes are contours of the
// opposite direction (non-zero fill).
struct PathOp {
    enum Op : uint8_t { Move, Line, Cubic, Close };
    Op Kind = Move;
    PointF P[3];  // Move/Line: P[0]; Cubic: two control points, then the end point
};

class VectorIcon {
public:
    VectorIcon() = default;
    // The outline in a square view box from (viewMin, viewMin) to (viewMin+viewSize, viewMin+viewSize).
    VectorIcon(std::vector<PathOp> ops, float viewMin, float viewSize);
    bool Empty() const { return !s_ || s_->ops.empty(); }
    const std::vector<PathOp>& Outline() const;
    // The icon rendered into a px × px white image whose alpha is the coverage; kept per size.
    const Image& Raster(int px) const;

private:
    struct State {
        std::vector<PathOp> ops;
        float min = 0, size = 1;
        std::map<int, Image> rasters;
    };
    std::shared_ptr<State> s_;
};

// Fills the icon over dst (a square, local to the origin) in the colour.
void PaintIcon(Ops& ops, const VectorIcon& icon, RectF dst, NRGBA color);

}  // namespace korvane::gui::toolkit
