/*
 * Drawing primitives, layout helpers and frame timing, all measured in whole px obtained from dp
 * through gtx.Dp. The shapes paint at the current origin and return their own size. The composites
 * (Surface, Scaled, Stack, Wrap) first record their children into macros so they can measure them.
 * They then paint backgrounds or apply offsets and replay the recordings. Animation and Tween keep
 * timestamps across frames and ask for another frame while they change.
 */
#include "gui/kit/prim.h"

#include "gui/icons/icons.h"
#include "gui/toolkit/input.h"
#include "gui/toolkit/vector.h"

#include <cmath>

namespace korvane::gui::kit {

using theme::Fade;
using toolkit::Point;
using toolkit::RectF;

namespace {
RectF box(int w, int h) { return {{0, 0}, {float(w), float(h)}}; }
}  // namespace

Dimensions Fill(LayoutContext gtx, NRGBA color) {
    // Covers the whole maximum constraint and reports that as its size.
    Point m = gtx.Constraints.Max;
    toolkit::FillRect(*gtx.Ops, box(m.X, m.Y), color);
    return {m, 0};
}

Dimensions FillRect(LayoutContext gtx, int w, int h, NRGBA color) {
    toolkit::FillRect(*gtx.Ops, box(w, h), color);
    return {{w, h}, 0};
}

Dimensions Hairline(LayoutContext gtx, bool horizontal, int length, NRGBA color) {
    // Negative lengths draw nothing rather than an inverted rectangle.
    length = std::max(0, length);
    return horizontal ? FillRect(gtx, length, 1, color) : FillRect(gtx, 1, length, color);
}

toolkit::ClipShape RRect(LayoutContext gtx, int w, int h, float radiusDp) {
    // The radius is capped at half the shorter side. For example, 100 × 50 at 14 dp keeps 14 px,
    // but 10 × 40 at 999 dp gives 5 px.
    int r = std::min(std::min(w, h) / 2, gtx.Dp(radiusDp));
    return toolkit::ClipShape::RRect(box(w, h), float(std::max(0, r)));
}

StrokeGeometry StrokeInsideGeometry(LayoutContext gtx, float widthDp) {
    // A 1 px stroke gets inset 0.5, so its centre line sits mid-pixel and the stroke covers
    // exactly the outer pixel row.
    int a = gtx.Dp(widthDp);
    return {float(a) / 2, a};
}

void StrokeInside(LayoutContext gtx, int w, int h, NRGBA color, float radiusDp, float widthDp) {
    StrokeGeometry g = StrokeInsideGeometry(gtx, widthDp);
    // Nothing is drawn for zero width or a transparent colour.
    if (g.width <= 0 || color.A == 0) return;
    // The centre line sits half the width in, with the corner shrunk by as much, so the stroke's outer edge
    // is exactly the container's edge and a 1 px stroke covers whole pixels.
    float outer = RRect(gtx, w, h, radiusDp).radius;
    RectF r{{g.inset, g.inset}, {float(w) - g.inset, float(h) - g.inset}};
    toolkit::StrokeRRect(*gtx.Ops, r, std::max(0.0f, outer - g.inset), float(g.width), color);
}

Dimensions Circle(LayoutContext gtx, int diameter, NRGBA color) {
    toolkit::FillEllipse(*gtx.Ops, box(diameter, diameter), color);
    return {{diameter, diameter}, 0};
}

Dimensions Ring(LayoutContext gtx, int diameter, NRGBA color, float width) {
    // Half the width is truncated to whole px: a 3 px ring is inset 1 px.
    int i = int(width / 2);
    toolkit::StrokeEllipse(*gtx.Ops, {{float(i), float(i)}, {float(diameter - i), float(diameter - i)}}, width, color);
    return {{diameter, diameter}, 0};
}

Dimensions Arc(LayoutContext gtx, int diameter, NRGBA color, float width, float start, float sweep) {
    // Pulling the radius in by half the width keeps the stroke's outer edge on the box.
    float c = float(diameter) / 2;
    toolkit::StrokeArc(*gtx.Ops, {c, c}, c - width / 2, start, sweep, width, color);
    return {{diameter, diameter}, 0};
}

Dimensions Tick(LayoutContext gtx) {
    int d = gtx.Dp(20), g = gtx.Dp(12);
    Circle(gtx, d, theme::Accent);
    // Centres the icon inside the disc: (20 − 12) / 2 = 4 px at scale 1.
    float at = float((d - g) / 2);
    toolkit::PaintIcon(*gtx.Ops, icons::Check, {{at, at}, {at + float(g), at + float(g)}}, theme::Black);
    return {{d, d}, 0};
}

Dimensions Veil(LayoutContext gtx, float t) { return Fill(gtx, Fade(t)); }
Dimensions Backdrop(LayoutContext gtx) { return Fill(gtx, theme::Background); }

// ---------------------------------------------------------------------------------------------------------

Dimensions Surface::Layout(LayoutContext gtx, const Widget& content) const {
    int minH = gtx.Dp(MinHeight);
    // MinHeight raises the minimum but never past Max.Y.
    if (gtx.Constraints.Min.Y < minH) gtx.Constraints.Min.Y = std::min(minH, gtx.Constraints.Max.Y);
    toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
    Dimensions d = Inset.Layout(gtx, content);
    toolkit::CallOp call = m.Stop();
    int w = d.Size.X, h = d.Size.Y;
    toolkit::ClipShape shape = RRect(gtx, w, h, Radius);
    // The fill and the stroke are painted before the content is replayed, so the content draws
    // over them and is clipped to the same shape.
    if (FillColor.A != 0) toolkit::FillRRect(*gtx.Ops, shape.rect, shape.radius, FillColor);
    if (StrokeColor.A != 0 && StrokeWidth > 0) StrokeInside(gtx, w, h, StrokeColor, Radius, StrokeWidth);
    if (shape.radius > 0) {
        toolkit::Clip clip(*gtx.Ops, shape);
        call.Add(*gtx.Ops);
    } else {
        // A square shape uses a plain rectangle clip.
        toolkit::Clip clip(*gtx.Ops, toolkit::ClipShape::Rect(shape.rect));
        call.Add(*gtx.Ops);
    }
    return d;
}

Surface Card() { return Surface{theme::Panel, theme::Border, 1, 20, {}, 0}; }

Dimensions Dim(LayoutContext gtx, const Widget& w, float t) {
    Dimensions d = w(gtx);
    // Fade(t) is laid over the widget only while t is below 1.
    if (t < 1) FillRect(gtx, d.Size.X, d.Size.Y, Fade(t));
    return d;
}

Dimensions Scaled(LayoutContext gtx, const Widget& w, float s) {
    if (s == 1) return w(gtx);
    toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
    Dimensions d = w(gtx);
    toolkit::CallOp call = m.Stop();
    // The recorded content is scaled about its centre; the reported size stays unscaled.
    call.AddScaled(*gtx.Ops, {float(d.Size.X) / 2, float(d.Size.Y) / 2}, s);
    return d;
}

Dimensions Stack(LayoutContext gtx, int w, int h, std::initializer_list<Widget> widgets) {
    LayoutContext cg = sized(gtx, w, h);
    for (const Widget& wd : widgets) {
        toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
        Dimensions d = wd(cg);
        toolkit::CallOp call = m.Stop();
        // Each widget is centred in the w × h box. Later widgets draw over earlier ones.
        toolkit::Offset off(*gtx.Ops, Point{(w - d.Size.X) / 2, (h - d.Size.Y) / 2});
        call.Add(*gtx.Ops);
    }
    return {{w, h}, 0};
}

Dimensions Wrap(LayoutContext gtx, float gapDp, float rowGapDp, const std::vector<Widget>& widgets) {
    const int gap = gtx.Dp(gapDp), rowGap = gtx.Dp(rowGapDp), W = gtx.Constraints.Max.X;
    struct Item {
        toolkit::CallOp call;
        Point size;
    };
    std::vector<Item> items;
    items.reserve(widgets.size());
    LayoutContext cg = gtx;
    // Children may be any size from zero up to the full width, so each reports its natural size.
    cg.Constraints = {{0, 0}, {W, gtx.Constraints.Max.Y}};
    for (const Widget& w : widgets) {
        toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
        Dimensions d = w(cg);
        items.push_back({m.Stop(), d.Size});
    }
    // Rows: [first, last) ranges of items.
    std::vector<std::pair<size_t, size_t>> rows;
    int running = 0;
    for (size_t i = 0; i < items.size(); i++) {
        // Greedy placement: an item joins the current row only if it and one more gap still fit
        // within W.
        if (!rows.empty() && running + gap + items[i].size.X <= W) {
            running += gap + items[i].size.X;
            rows.back().second = i + 1;
        } else {
            rows.push_back({i, i + 1});  // a widget wider than W sits alone
            running = items[i].size.X;
        }
    }
    int y = 0, widest = 0;
    for (size_t r = 0; r < rows.size(); r++) {
        auto [a, b] = rows[r];
        int rowW = 0, rowH = 0;
        // The row width counts the gaps between items only, and the row height is its tallest
        // item.
        for (size_t i = a; i < b; i++) rowW += items[i].size.X + (i > a ? gap : 0), rowH = std::max(rowH, items[i].size.Y);
        // An over-wide row gets a negative x, so it overflows equally on both sides.
        int x = (W - rowW) / 2;
        for (size_t i = a; i < b; i++) {
            toolkit::Offset off(*gtx.Ops, Point{x, y + (rowH - items[i].size.Y) / 2});
            items[i].call.Add(*gtx.Ops);
            x += items[i].size.X + gap;
        }
        widest = std::max(widest, rowW);
        // The row gap goes only between rows, never after the last.
        y += rowH + (r + 1 < rows.size() ? rowGap : 0);
    }
    // The width is the widest row, not W, so a caller can centre the whole block.
    return {{widest, y}, 0};
}

toolkit::FlexChild VSpace(float heightDp) {
    return toolkit::Rigid([heightDp](LayoutContext gtx) { return Dimensions{{0, gtx.Dp(heightDp)}, 0}; });
}

toolkit::FlexChild HSpace(float widthDp) {
    return toolkit::Rigid([widthDp](LayoutContext gtx) { return Dimensions{{gtx.Dp(widthDp), 0}, 0}; });
}

// ---------------------------------------------------------------------------------------------------------

float Animation::Phase(LayoutContext gtx, toolkit::FrameTime now, Duration period, bool reduceMotion) {
    if (reduceMotion) return 1;
    // The default FrameTime marks "not started". Reduced motion returns before this point, so it
    // never starts the clock.
    if (start == toolkit::FrameTime{}) start = now;
    if (gtx.Enabled()) gtx.Source->RequestFrame();
    double p = std::chrono::duration<double>(period).count();
    // A period of zero or less gives phase 0 rather than dividing by it.
    if (p <= 0) return 0;
    double e = std::chrono::duration<double>(now - start).count();
    double f = std::fmod(e, p) / p;
    // fmod keeps the sign of a negative elapsed time, so the phase is folded back into 0..1.
    if (f < 0) f += 1;
    return float(f);
}

float ease(float v) {
    if (v <= 0) return 0;
    if (v >= 1) return 1;
    // Cubic ease-out: 0.5 → 1 − 0.125 = 0.875.
    float u = 1 - v;
    return 1 - u * u * u;
}

float Tween::Towards(LayoutContext gtx, toolkit::FrameTime now, float target, Duration duration, bool instant) {
    // Jumps to the target on the first call, when asked to, or for a duration under one tick, and
    // marks the tween settled.
    if (instant || !settled || duration < Duration(1)) {
        settled = true;
        value = target;
        last = now;
        return ease(target);
    }
    auto dt = now - last;
    last = now;
    // With no time elapsed the value stays where it is.
    if (dt <= Duration(0)) return ease(value);
    // The step is the elapsed fraction of the duration, capped at 1. For example, 70 ms of 140 ms
    // moves 0.5.
    float step = float(std::chrono::duration<double>(std::min<Duration>(dt, duration)).count() /
                       std::chrono::duration<double>(duration).count());
    // Moves towards the target from either side without overshooting it.
    value = target > value ? std::min(value + step, target) : std::max(value - step, target);
    // Asks for frames until the target is reached, so the motion keeps going without input.
    if (value != target && gtx.Enabled()) gtx.Source->RequestFrame();
    return ease(value);
}

}  // namespace korvane::gui::kit
