// Drawing primitives and animation clocks of the widget kit.
//
// Every function draws at the current origin of gtx's operation list and returns what it occupies. Sizes
// marked dp become whole device pixels (halves away from zero) where they are used; px sizes are device
// pixels already.
#pragma once

#include "gui/theme/theme.h"
#include "gui/toolkit/layout.h"
#include "gui/toolkit/ops.h"

#include <chrono>
#include <initializer_list>
#include <vector>

namespace korvane::gui::kit {

using toolkit::LayoutContext;
using toolkit::Dimensions;
using toolkit::NRGBA;
using toolkit::Widget;
using Duration = std::chrono::nanoseconds;

// --- shapes -----------------------------------------------------------------------------------------------

// A rectangle over the whole maximum constraint.
Dimensions Fill(LayoutContext gtx, NRGBA color);
Dimensions FillRect(LayoutContext gtx, int w, int h, NRGBA color);
// A 1 px line: length × 1 when horizontal, 1 × length otherwise.
Dimensions Hairline(LayoutContext gtx, bool horizontal, int length, NRGBA color);
// The rounded rectangle 0..w × 0..h whose corners are min(min(w, h) ÷ 2 in whole px, radius in px).
toolkit::ClipShape RRect(LayoutContext gtx, int w, int h, float radiusDp);
// A stroke lying wholly inside the box: its outer edge follows the edge of RRect(w, h, radius).
void StrokeInside(LayoutContext gtx, int w, int h, NRGBA color, float radiusDp, float widthDp);
// Where StrokeInside puts its centre line: the inset (half the stroke, px) and the stroke width in px.
struct StrokeGeometry {
    float inset = 0;
    int width = 0;
};
StrokeGeometry StrokeInsideGeometry(LayoutContext gtx, float widthDp);
Dimensions Circle(LayoutContext gtx, int diameter, NRGBA color);
// The ellipse outline from (i, i) to (d − i, d − i), i = half the width truncated, stroked with width.
Dimensions Ring(LayoutContext gtx, int diameter, NRGBA color, float width);
// A circular arc of radius d ÷ 2 − width ÷ 2 about the box's centre from start through sweep (radians, y
// down, so −π/2 is the top).
Dimensions Arc(LayoutContext gtx, int diameter, NRGBA color, float width, float start, float sweep);
// A 20 dp Accent disc with the Check glyph 12 dp in Black.
Dimensions Tick(LayoutContext gtx);
// Fill with Fade(t) / with Background.
Dimensions Veil(LayoutContext gtx, float t);
Dimensions Backdrop(LayoutContext gtx);

// --- containers -----------------------------------------------------------------------------------------

// A rounded container: fill, a stroke inside its edge, and content clipped to its shape above both.
struct Surface {
    NRGBA FillColor;          // alpha 0: no fill
    NRGBA StrokeColor;        // alpha 0: no stroke
    float StrokeWidth = 0;    // dp; 0: no stroke
    float Radius = 0;         // dp; 999 makes a pill or circle
    toolkit::Inset Inset;          // dp
    float MinHeight = 0;      // dp
    Dimensions Layout(LayoutContext gtx, const Widget& content) const;
};
// The standard card: Panel fill, Border stroke 1 dp, radius 20 dp.
Surface Card();

// The widget, covered by Fade(t) when t < 1 (t = 0: opaque Background).
Dimensions Dim(LayoutContext gtx, const Widget& w, float t);
// The widget scaled by s about the centre of its own box; the dimensions stay unscaled.
Dimensions Scaled(LayoutContext gtx, const Widget& w, float s);
// Each widget under exact w × h constraints, centred by its own size.
Dimensions Stack(LayoutContext gtx, int w, int h, std::initializer_list<Widget> widgets);
// Centred flow rows: widgets left to right with gap dp between them, wrapping at the maximum width, rows
// rowGap dp apart. The size is the widest row by the total height.
Dimensions Wrap(LayoutContext gtx, float gapDp, float rowGapDp, const std::vector<Widget>& widgets);
// Rigid flex children holding empty space.
toolkit::FlexChild VSpace(float heightDp);
toolkit::FlexChild HSpace(float widthDp);
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// A copy of gtx with constraints exactly w × h px.
inline LayoutContext sized(LayoutContext gtx, int w, int h) { return gtx.Exact({w, h}); }

// --- animation ------------------------------------------------------------------------------------------

// A looping clock started by its first Phase.
struct Animation {
    toolkit::FrameTime start{};  // the zero time: not started
    // The phase in [0, 1) of the period at now; 1 when motion is reduced. Requests frames while it runs.
    float Phase(LayoutContext gtx, toolkit::FrameTime now, Duration period, bool reduceMotion);
    void Reset() { start = {}; }
};

// An eased transition between 0 and 1 that moves at one full crossing per duration.
struct Tween {
    float value = 0;  // linear progress
    toolkit::FrameTime last{};
    bool settled = false;
    // Steps towards target (0..1) and returns the eased value. The first call, instant, or a duration
    // under 1 ns jump to the target. Requests frames until it arrives.
    float Towards(LayoutContext gtx, toolkit::FrameTime now, float target, Duration duration, bool instant);
};

// Cubic ease-out: 0 at v ≤ 0, 1 at v ≥ 1, otherwise 1 − (1 − v)³.
float ease(float v);

}  // namespace korvane::gui::kit
