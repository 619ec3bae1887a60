// The layout context a widget receives every frame ("gtx"): constraints, metric, frame time, input source
// and operation list. Widgets are functions of a context that draw at the origin and return their size.
#pragma once

#include "gui/toolkit/geom.h"

#include <chrono>
#include <functional>

namespace korvane::gui::toolkit {

class Ops;
class Source;

using FrameClock = std::chrono::system_clock;
using FrameTime = FrameClock::time_point;

struct LayoutContext {
    toolkit::Constraints Constraints;
    toolkit::Metric Metric;
    FrameTime Now;
    toolkit::Source* Source = nullptr;  // null: input is disabled for this subtree
    toolkit::Ops* Ops = nullptr;

    int Dp(float v) const { return Metric.Dp(v); }
    int Sp(float v) const { return Metric.Sp(v); }
    // Whether an input source is present and enabled.
    bool Enabled() const;
    // A copy without input: widgets laid out with it draw but take no input.
    LayoutContext Disabled() const {
        LayoutContext c = *this;
        c.Source = nullptr;
        return c;
    }
    // A copy whose constraints are exactly size.
    LayoutContext Exact(Point size) const {
        LayoutContext c = *this;
        c.Constraints = toolkit::Constraints::Exact(size);
        return c;
    }
};

using Widget = std::function<Dimensions(LayoutContext)>;

}  // namespace korvane::gui::toolkit
