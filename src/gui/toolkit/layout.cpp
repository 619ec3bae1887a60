/*
 * Lays out containers by recording each child into a Macro, measuring it, then replaying its
 * CallOp under an Offset where it belongs. Flex runs rigid children in order against the space
 * left, splits the rest among flexed children by weight, then places all in child order with
 * spacing and alignment; Stack, Align and Inset follow the same pattern. Baselines are measured up
 * from a box's bottom edge, so each container re-bases a child's baseline by how far the child's
 * bottom sits above its own.
 */
#include "gui/toolkit/layout.h"

#include "gui/toolkit/input.h"
#include "gui/toolkit/ops.h"

#include <vector>

namespace korvane::gui::toolkit {

// A context without a Source counts as disabled.
bool LayoutContext::Enabled() const { return Source && Source->Enabled(); }

FlexChild Rigid(Widget w) { return {false, 0, std::move(w)}; }
FlexChild Flexed(float weight, Widget w) { return {true, weight, std::move(w)}; }
StackChild Stacked(Widget w) { return {false, std::move(w)}; }
StackChild Expanded(Widget w) { return {true, std::move(w)}; }

namespace {

int mainOf(Axis a, Point p) { return a == Axis::Horizontal ? p.X : p.Y; }
int crossOf(Axis a, Point p) { return a == Axis::Horizontal ? p.Y : p.X; }
Point make(Axis a, int main, int cross) { return a == Axis::Horizontal ? Point{main, cross} : Point{cross, main}; }

struct Placed {
    CallOp call;
    Dimensions dims;
};

// Where a box of size `inner` sits in `outer` for the given direction.
Point position(Direction d, Point inner, Point outer) {
    // Inner 40 in outer 100 leaves 60: N, S and Center put X at 30, the east side at 60, the west
    // side at 0.
    Point free = outer - inner;
    Point p;
    switch (d) {
    case Direction::N: case Direction::S: case Direction::Center: p.X = free.X / 2; break;
    case Direction::NE: case Direction::E: case Direction::SE: p.X = free.X; break;
    default: break;
    }
    switch (d) {
    case Direction::W: case Direction::E: case Direction::Center: p.Y = free.Y / 2; break;
    case Direction::SW: case Direction::S: case Direction::SE: p.Y = free.Y; break;
    default: break;
    }
    return p;
}

template <class Children>
Dimensions flexLayout(const Flex& f, LayoutContext gtx, const Children& children) {
    const Axis ax = f.Axis;
    const Constraints cs = gtx.Constraints;
    const int mainMin = mainOf(ax, cs.Min), mainMax = mainOf(ax, cs.Max);
    const int crossMin = crossOf(ax, cs.Min), crossMax = crossOf(ax, cs.Max);
    std::vector<Placed> placed(children.size());
    int remaining = mainMax, total = 0;
    float totalWeight = 0;

    // Each child keeps the constraints' cross-axis range; remaining shrinks by its size and never
    // drops below 0.
    auto run = [&](size_t i, const FlexChild& c, int lo, int hi) {
        Macro m = Macro::Record(*gtx.Ops);
        LayoutContext cg = gtx;
        cg.Constraints = {make(ax, lo, crossMin), make(ax, hi, crossMax)};
        placed[i].dims = c.W ? c.W(cg) : Dimensions{};
        placed[i].call = m.Stop();
        int sz = mainOf(ax, placed[i].dims.Size);
        remaining = std::max(0, remaining - sz);
        total += sz;
    };
    size_t i = 0;
    for (const FlexChild& c : children) {
        if (c.Flexed) {
            totalWeight += c.Weight;
        } else {
            run(i, c, 0, remaining);
        }
        i++;
    }
    if (totalWeight > 0) {
        const int rest = remaining;
        float fraction = 0;
        i = 0;
        for (const FlexChild& c : children) {
            if (c.Flexed) {
                float share = float(rest) * c.Weight / totalWeight;
                // The rounding error carries to the next child: 100 px over weights 1, 1, 1 gives
                // 33, 34, 33. Capping at remaining keeps the sum within what is left.
                int size = std::min(remaining, std::max(0, int(share + fraction + 0.5f)));
                fraction = share + fraction - float(size);
                run(i, c, size, size);
            }
            i++;
        }
    }

    int maxCross = crossMin, maxBaseline = 0;
    for (const Placed& p : placed) {
        maxCross = std::max(maxCross, crossOf(ax, p.dims.Size));
        // Size.Y - Baseline is the baseline's distance from the top; the largest sets the shared
        // line.
        maxBaseline = std::max(maxBaseline, p.dims.Size.Y - p.dims.Baseline);
    }
    int space = std::max(0, mainMin - total);
    int pos = 0, gap = 0;
    switch (f.Spacing) {
    case Spacing::Start: pos = space; break;
    case Spacing::Sides: pos = space / 2; break;
    // The remainder of the division is not placed; the final Constrain brings the size back up to
    // mainMin.
    case Spacing::Between: gap = placed.size() > 1 ? space / int(placed.size() - 1) : 0; break;
    case Spacing::End: break;
    }
    int firstBaseline = 0;
    for (size_t k = 0; k < placed.size(); k++) {
        Placed& p = placed[k];
        int c = crossOf(ax, p.dims.Size), cross = 0;
        switch (f.Alignment) {
        case Alignment::End: cross = maxCross - c; break;
        case Alignment::Middle: cross = (maxCross - c) / 2; break;
        case Alignment::Baseline:
            // Baseline alignment acts only in rows; a column treats it as Start.
            if (ax == Axis::Horizontal) cross = maxBaseline - (p.dims.Size.Y - p.dims.Baseline);
            break;
        case Alignment::Start: break;
        }
        // Measured from the container's top: the main position in a column, the cross offset in a
        // row.
        if (k == 0) firstBaseline = (ax == Axis::Vertical ? pos : cross) + p.dims.Size.Y - p.dims.Baseline;
        {
            Offset off(*gtx.Ops, make(ax, pos, cross));
            p.call.Add(*gtx.Ops);
        }
        pos += mainOf(ax, p.dims.Size) + (k + 1 < placed.size() ? gap : 0);
    }
    // With Sides an odd pixel goes after the children: 7 px of space puts 3 before and 4 after.
    if (f.Spacing == Spacing::Sides) pos += space - space / 2;
    if (f.Spacing == Spacing::End) pos += space;
    Point sz = cs.Constrain(make(ax, pos, maxCross));
    // Converts the top-based baseline back to one measured from the bottom of the final size.
    int baseline = ax == Axis::Horizontal ? sz.Y - maxBaseline : (placed.empty() ? 0 : sz.Y - firstBaseline);
    return {sz, std::max(0, baseline)};
}

}  // namespace

Dimensions Flex::Layout(LayoutContext gtx, std::initializer_list<FlexChild> children) const {
    return flexLayout(*this, gtx, children);
}

Dimensions Flex::Layout(LayoutContext gtx, const std::vector<FlexChild>& children) const {
    return flexLayout(*this, gtx, children);
}

Dimensions Align(Direction d, LayoutContext gtx, const Widget& w) {
    Point minSize = gtx.Constraints.Min;
    LayoutContext cg = gtx;
    // The child sizes freely and the box takes the larger of it and the minimum.
    cg.Constraints.Min = {};
    Macro m = Macro::Record(*gtx.Ops);
    Dimensions dims = w ? w(cg) : Dimensions{};
    CallOp call = m.Stop();
    Point sz{std::max(dims.Size.X, minSize.X), std::max(dims.Size.Y, minSize.Y)};
    Point p = position(d, dims.Size, sz);
    {
        Offset off(*gtx.Ops, p);
        call.Add(*gtx.Ops);
    }
    // A 40 px child centred in a 100 px box sits at Y 30, its bottom 30 px above the box's, so a
    // baseline of 5 becomes 35.
    return {sz, dims.Baseline + sz.Y - dims.Size.Y - p.Y};
}

Dimensions Stack::Layout(LayoutContext gtx, std::initializer_list<StackChild> children) const {
    std::vector<Placed> placed(children.size());
    Point maxSz;
    auto run = [&](size_t i, const StackChild& c, Constraints cs) {
        Macro m = Macro::Record(*gtx.Ops);
        LayoutContext cg = gtx;
        cg.Constraints = cs;
        placed[i].dims = c.W ? c.W(cg) : Dimensions{};
        placed[i].call = m.Stop();
        maxSz = {std::max(maxSz.X, placed[i].dims.Size.X), std::max(maxSz.Y, placed[i].dims.Size.Y)};
    };
    size_t i = 0;
    for (const StackChild& c : children) {
        if (!c.Expanded) run(i, c, {{}, gtx.Constraints.Max});
        i++;
    }
    i = 0;
    for (const StackChild& c : children) {
        // Expanded children get at least the size reached so far, within the constraints; with
        // none stacked that is the constraints' minimum, and each expanded child can raise it for
        // the next.
        if (c.Expanded) run(i, c, {gtx.Constraints.Constrain(maxSz), gtx.Constraints.Max});
        i++;
    }
    maxSz = gtx.Constraints.Constrain(maxSz);
    int baseline = 0;
    bool haveBaseline = false;
    for (Placed& p : placed) {
        Point at = position(Alignment, p.dims.Size, maxSz);
        Offset off(*gtx.Ops, at);
        p.call.Add(*gtx.Ops);
        // The stack's baseline is the first non-zero child baseline, re-based as in Align.
        if (!haveBaseline && p.dims.Baseline != 0) {
            baseline = p.dims.Baseline + maxSz.Y - p.dims.Size.Y - at.Y;
            haveBaseline = true;
        }
    }
    return {maxSz, baseline};
}

Dimensions Inset::Layout(LayoutContext gtx, const Widget& w) const {
    int top = gtx.Dp(Top), bottom = gtx.Dp(Bottom), left = gtx.Dp(Left), right = gtx.Dp(Right);
    Constraints cs = gtx.Constraints;
    cs.Max.X -= left + right;
    // When the horizontal insets exceed the width both are dropped: Max.X 10 with 8 + 8 dp at
    // scale 1 leaves the child width 0 and no inset.
    if (cs.Max.X < 0) left = right = 0, cs.Max.X = 0;
    cs.Min.X = std::clamp(cs.Min.X - left - right, 0, cs.Max.X);
    cs.Max.Y -= top + bottom;
    if (cs.Max.Y < 0) top = bottom = 0, cs.Max.Y = 0;
    cs.Min.Y = std::clamp(cs.Min.Y - top - bottom, 0, cs.Max.Y);
    LayoutContext cg = gtx;
    cg.Constraints = cs;
    // The Offset stays until return, covering everything the child draws.
    Offset off(*gtx.Ops, Point{left, top});
    Dimensions d = w ? w(cg) : Dimensions{};
    // The size adds the insets to the child's and is not constrained again.
    return {{d.Size.X + left + right, d.Size.Y + top + bottom}, d.Baseline + bottom};
}

Dimensions Spacer(LayoutContext gtx, float widthDp, float heightDp) {
    return {gtx.Constraints.Constrain({gtx.Dp(widthDp), gtx.Dp(heightDp)}), 0};
}

}  // namespace korvane::gui::toolkit
