/*
 * Records widget drawing into an ImGui draw list through Ops, which tracks the origin, a scissor
 * stack, a stencil level, hit regions and markers. Macro::Record marks the list; Stop cuts
 * everything drawn since into a CallOp (commands, indices, vertex ranges, hits, markers) and
 * rewinds commands and indices, leaving vertices in place. CallOp::Add later moves those vertices
 * by the origin change and appends the commands with re-based indices, clips and stencil levels.
 * Clip pushes a scissor and, for shapes other than rectangles, draws the shape into the stencil;
 * the paint functions draw at the current origin.
 */
#include "gui/toolkit/ops.h"

#include "gui/toolkit/image.h"
#include "gui/toolkit/stencil.h"

#include <imgui.h>

#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>

namespace korvane::gui::toolkit {

static_assert(sizeof(ImDrawIdx) == sizeof(unsigned short), "the toolkit expects 16-bit draw indices");

namespace {

constexpr float kUnbounded = 1 << 20;
constexpr RectF kEverywhere{{-kUnbounded, -kUnbounded}, {kUnbounded, kUnbounded}};

ImVec2 iv(PointF p) { return {p.X, p.Y}; }
ImU32 col(NRGBA c) { return IM_COL32(c.R, c.G, c.B, c.A); }

// A rounded rectangle outline as the current path; unlike ImDrawList::PathRect, a radius of half the
// shorter side gives a true pill.
void pathRRect(ImDrawList* dl, ImVec2 a, ImVec2 b, float r) {
    // A 20 × 10 box with radius 8 gets radius 5, so each short end is a half circle.
    r = std::max(0.0f, std::min({r, (b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f}));
    if (r < 0.5f) {
        dl->PathLineTo(a);
        dl->PathLineTo({b.x, a.y});
        dl->PathLineTo(b);
        dl->PathLineTo({a.x, b.y});
        return;
    }
    // PathArcToFast steps in twelfths of a circle from +X towards +Y: 6 to 9 is the top-left
    // corner, then the corners follow clockwise on screen.
    dl->PathArcToFast({a.x + r, a.y + r}, r, 6, 9);
    dl->PathArcToFast({b.x - r, a.y + r}, r, 9, 12);
    dl->PathArcToFast({b.x - r, b.y - r}, r, 0, 3);
    dl->PathArcToFast({a.x + r, b.y - r}, r, 3, 6);
}

void pathEllipse(ImDrawList* dl, ImVec2 a, ImVec2 b) {
    ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    float rx = (b.x - a.x) * 0.5f, ry = (b.y - a.y) * 0.5f;
    // About one segment per 2.5 px of approximate perimeter: rx = ry = 20 gives ceil(π·40/2.5) =
    // 51, within the 16 to 256 clamp.
    int n = std::clamp(int(std::ceil(std::numbers::pi_v<float> * (rx + ry) / 2.5f)), 16, 256);
    for (int i = 0; i < n; i++) {
        float t = 2 * std::numbers::pi_v<float> * float(i) / float(n);
        dl->PathLineTo({c.x + rx * std::cos(t), c.y + ry * std::sin(t)});
    }
}

ImVec4 toVec(RectF r) { return {r.Min.X, r.Min.Y, r.Max.X, r.Max.Y}; }
RectF fromVec(ImVec4 v) { return {{v.x, v.y}, {v.z, v.w}}; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Ops

Ops::Ops(ImDrawList* list, RectF viewport) : list_(list), viewport_(viewport) {
    clips_.push_back({kEverywhere, kEverywhere});
    list_->PushClipRect(iv(kEverywhere.Min), iv(kEverywhere.Max), false);
}

Ops::~Ops() {
    list_->PopClipRect();
    compact();
}

// Recording leaves boundary markers and empty commands behind, and splits runs that draw alike; each
// costs the renderer a call. Drop them and join neighbours with the same state and adjacent indices.
void Ops::compact() {
    ImVector<ImDrawCmd>& cmds = list_->CmdBuffer;
    int out = 0;
    for (int i = 0; i < cmds.Size; i++) {
        ImDrawCmd c = cmds[i];
        // Callbacks other than Boundary, such as the stencil ones, are kept and never merged.
        if (c.UserCallback == &stencil::Boundary || (!c.UserCallback && c.ElemCount == 0)) continue;
        if (out > 0 && !c.UserCallback) {
            ImDrawCmd& last = cmds[out - 1];
            // Merging needs the same texture, vertex offset and clip, and indices that continue
            // exactly where the last command's end.
            if (!last.UserCallback && last.TextureId == c.TextureId && last.VtxOffset == c.VtxOffset &&
                std::memcmp(&last.ClipRect, &c.ClipRect, sizeof(ImVec4)) == 0 &&
                last.IdxOffset + last.ElemCount == c.IdxOffset) {
                last.ElemCount += c.ElemCount;
                continue;
            }
        }
        cmds[out++] = c;
    }
    cmds.resize(out);
    // After resize the list has no open command, so this appends one with the list's current clip
    // and texture.
    list_->AddDrawCmd();  // the command the toolkit draws into next, with its current state
}

void Ops::pushScissor(RectF r, RectF bounds) {
    // Each entry keeps the drawing scissor and, separately, the bounds that clip hit regions.
    clips_.push_back({r, bounds});
    list_->PushClipRect(iv(r.Min), iv(r.Max), false);
}

void Ops::popScissor() {
    clips_.pop_back();
    list_->PopClipRect();
}

void Ops::AddHit(RectF local, uint64_t id, HitKind kind, Cursor pointer) {
    RectF r{local.Min + origin_, local.Max + origin_};
    // Hits are stored in window coordinates, cut to the current bounds.
    hits_.push_back({r.Intersect(clips_.back().bounds), id, kind, pointer});
}

void Ops::AddMarker(uint64_t id, PointF local) { markers_.push_back({id, local + origin_}); }

// ---------------------------------------------------------------------------------------------------------
// Macro and CallOp

Macro Macro::Record(Ops& ops) {
    ImDrawList* dl = ops.list_;
    // The callback closes the current command and AddCallback opens a fresh one; cmdStart is that
    // fresh command, so the recording's commands start on their own.
    dl->AddCallback(&stencil::Boundary, nullptr);
    Ops::Recording r;
    r.origin = ops.origin_;
    r.level = ops.level_;
    r.cmdStart = dl->CmdBuffer.Size - 1;
    r.idxStart = dl->IdxBuffer.Size;
    r.vtxStart = dl->VtxBuffer.Size;
    r.hitStart = int(ops.hits_.size());
    r.markerStart = int(ops.markers_.size());
    r.clipDepth = ops.clips_.size();
    ops.recordings_.push_back(std::move(r));
    // An unbounded scissor while recording: the real clip is applied when the CallOp is placed.
    ops.pushScissor(kEverywhere, kEverywhere);
    return Macro(ops);
}

CallOp Macro::Stop() {
    CallOp c;
    if (!ops_) return c;
    Ops& ops = *ops_;
    ops_ = nullptr;
    ImDrawList* dl = ops.list_;
    Ops::Recording r = std::move(ops.recordings_.back());
    ops.recordings_.pop_back();
    assert(ops.clips_.size() == r.clipDepth + 1 && "clips opened in a recording must close inside it");
    while (ops.clips_.size() > r.clipDepth) ops.popScissor();
    // Closes the last recorded command so it is copied; the command opened after it stays in the
    // list.
    dl->AddCallback(&stencil::Boundary, nullptr);

    c.origin_ = r.origin;
    c.level_ = r.level;
    c.idxBase_ = r.idxStart;
    int end = dl->CmdBuffer.Size - 1;  // the last command stays: it is where drawing goes on
    c.cmds_.resize(size_t(end - r.cmdStart) * sizeof(ImDrawCmd));
    if (!c.cmds_.empty()) std::memcpy(c.cmds_.data(), dl->CmdBuffer.Data + r.cmdStart, c.cmds_.size());
    // Indices are copied and removed below; vertices stay in VtxBuffer and only their range is
    // kept.
    c.idx_.assign(dl->IdxBuffer.Data + r.idxStart, dl->IdxBuffer.Data + dl->IdxBuffer.Size);
    // Ranges of CallOps placed inside this recording that lie before vtxStart; they travel with
    // the new CallOp.
    c.vtx_ = std::move(r.foreignVtx);
    c.vtx_.emplace_back(r.vtxStart, dl->VtxBuffer.Size);
    c.hits_.assign(ops.hits_.begin() + r.hitStart, ops.hits_.end());
    // Hits and markers move into the CallOp, leaving Ops as it was before the recording.
    ops.hits_.resize(size_t(r.hitStart));
    c.markers_.assign(ops.markers_.begin() + r.markerStart, ops.markers_.end());
    ops.markers_.resize(size_t(r.markerStart));

    // The open command keeps its state but starts at the rewound index end; _IdxWritePtr is reset
    // because ImGui appends indices through it.
    ImDrawCmd open = dl->CmdBuffer.back();
    open.IdxOffset = unsigned(r.idxStart);
    dl->CmdBuffer.resize(r.cmdStart);
    dl->CmdBuffer.push_back(open);
    dl->IdxBuffer.resize(r.idxStart);
    dl->_IdxWritePtr = dl->IdxBuffer.Data + dl->IdxBuffer.Size;
    return c;
}

Macro::~Macro() {
    // A recording that is never stopped by hand is still cut out: its indices go and its vertices
    // stay undrawn.
    if (ops_) (void)Stop();
}

void CallOp::Add(Ops& ops) { place(ops, {}, 1); }

void CallOp::AddScaled(Ops& ops, PointF pivot, float s) { place(ops, pivot, s); }

void CallOp::place(Ops& ops, PointF pivot, float s) {
    // A CallOp places once; a later Add does nothing, as does an empty recording.
    if (placed_ || (cmds_.empty() && hits_.empty() && markers_.empty())) return;
    placed_ = true;
    ImDrawList* dl = ops.list_;
    // Recorded under origin (0,0) and placed under an Offset of (10,20), d is (10,20) and every
    // vertex moves by it.
    PointF d = ops.origin_ - origin_;
    PointF p = ops.origin_ + pivot;
    auto map = [&](float x, float y) -> PointF {
        x += d.X, y += d.Y;
        // Scaling is about the pivot, taken relative to the current origin: pivot X 50, s 2, a
        // point at 60 goes to 70.
        if (s != 1) x = p.X + (x - p.X) * s, y = p.Y + (y - p.Y) * s;
        return {x, y};
    };
    auto mapRect = [&](RectF r) -> RectF { return {map(r.Min.X, r.Min.Y), map(r.Max.X, r.Max.Y)}; };
    bool moves = d.X != 0 || d.Y != 0 || s != 1;

    if (moves) {
        for (auto [a, b] : vtx_) {
            for (int i = a; i < b; i++) {
                ImVec2& v = dl->VtxBuffer.Data[i].pos;
                PointF m = map(v.x, v.y);
                v = {m.X, m.Y};
            }
        }
    }
    if (!ops.recordings_.empty()) {
        Ops::Recording& r = ops.recordings_.back();
        for (auto range : vtx_) {
            // Inside an enclosing recording, ranges before its vtxStart are not covered by its own
            // range, so it must carry them.
            if (range.first < r.vtxStart) r.foreignVtx.push_back(range);
        }
    }

    RectF clip = ops.clips_.back().rect;
    RectF bounds = ops.clips_.back().bounds;
    // Stencil levels were recorded relative to the level then; placed one stencil clip deeper,
    // each goes up by 1.
    int shift = ops.level_ - level_;
    int base = dl->IdxBuffer.Size;
    dl->IdxBuffer.resize(base + int(idx_.size()));
    if (!idx_.empty()) std::memcpy(dl->IdxBuffer.Data + base, idx_.data(), idx_.size() * sizeof(ImDrawIdx));
    dl->_IdxWritePtr = dl->IdxBuffer.Data + dl->IdxBuffer.Size;
    size_t n = cmds_.size() / sizeof(ImDrawCmd);
    for (size_t i = 0; i < n; i++) {
        ImDrawCmd cmd;
        std::memcpy(&cmd, cmds_.data() + i * sizeof(ImDrawCmd), sizeof(ImDrawCmd));
        // Index offsets move from the recorded base to the current end of IdxBuffer.
        cmd.IdxOffset = unsigned(int(cmd.IdxOffset) - idxBase_ + base);
        // The recorded clip moves with the content, then is cut to the current scissor.
        cmd.ClipRect = toVec(mapRect(fromVec(cmd.ClipRect)).Intersect(clip));
        if (stencil::IsStencil(cmd.UserCallback)) {
            cmd.UserCallbackData = stencil::Level(stencil::LevelOf(cmd.UserCallbackData) + shift);
        }
        dl->CmdBuffer.push_back(cmd);
    }
    dl->AddDrawCmd();

    for (HitRegion h : hits_) {
        // Hit regions are cut to the current hit bounds, not the drawing scissor.
        h.Rect = mapRect(h.Rect).Intersect(bounds);
        ops.hits_.push_back(h);
    }
    for (Marker m : markers_) {
        m.Pos = map(m.Pos.X, m.Pos.Y);
        ops.markers_.push_back(m);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Clip

namespace {
RectF shapeBounds(const ClipShape& s) {
    if (s.kind == ClipShape::Kind::Rect || s.kind == ClipShape::Kind::RRect || s.kind == ClipShape::Kind::Ellipse) {
        return s.rect;
    }
    RectF b{{kUnbounded, kUnbounded}, {-kUnbounded, -kUnbounded}};
    for (PointF p : s.path) {
        b.Min = {std::min(b.Min.X, p.X), std::min(b.Min.Y, p.Y)};
        b.Max = {std::max(b.Max.X, p.X), std::max(b.Max.Y, p.Y)};
    }
    if (s.kind == ClipShape::Kind::Stroke) {
        // A stroke reaches half its width beyond the path; one more pixel is added as a margin.
        float h = s.width / 2 + 1;
        b.Min = b.Min - PointF{h, h};
        b.Max = b.Max + PointF{h, h};
    }
    return b;
}
}  // namespace

Clip::Clip(Ops& ops, const ClipShape& shape)
    : ops_(ops), shape_(shape), stencil_(shape.kind != ClipShape::Kind::Rect) {
    RectF b = shapeBounds(shape);
    b = {b.Min + ops.origin_, b.Max + ops.origin_};
    const auto& cur = ops.clips_.back();
    if (stencil_) {
        ImDrawList* dl = ops.list_;
        // The shape is drawn between push callbacks at the current level, and the level then rises
        // for everything inside.
        dl->AddCallback(&stencil::PushBegin, stencil::Level(ops.level_));
        stencilShape(shape);
        dl->AddCallback(&stencil::PushEnd, stencil::Level(ops.level_));
        ops.level_++;
    }
    // Both the drawing scissor and the hit bounds narrow to the shape's bounding box.
    ops.pushScissor(cur.rect.Intersect(b), cur.bounds.Intersect(b));
}

Clip::~Clip() {
    // Undone in reverse: the scissor first, then the level drops and the same shape is drawn
    // between pop callbacks.
    ops_.popScissor();
    if (stencil_) {
        ops_.level_--;
        ImDrawList* dl = ops_.list_;
        dl->AddCallback(&stencil::PopBegin, stencil::Level(ops_.level_));
        stencilShape(shape_);
        dl->AddCallback(&stencil::PopEnd, stencil::Level(ops_.level_));
    }
}

void Clip::stencilShape(const ClipShape& s) {
    ImDrawList* dl = ops_.list_;
    ImDrawListFlags saved = dl->Flags;
    // Without antialiasing only the shape's own triangles are drawn, not the feathered fringe
    // ImGui adds around fills and lines.
    dl->Flags &= ~(ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AntiAliasedLines |
                   ImDrawListFlags_AntiAliasedLinesUseTex);
    PointF o = ops_.origin_;
    ImVec2 a = iv(s.rect.Min + o), b = iv(s.rect.Max + o);
    switch (s.kind) {
    case ClipShape::Kind::Rect:
        break;
    case ClipShape::Kind::RRect:
        pathRRect(dl, a, b, s.radius);
        dl->PathFillConvex(IM_COL32_WHITE);
        break;
    case ClipShape::Kind::Ellipse:
        pathEllipse(dl, a, b);
        dl->PathFillConvex(IM_COL32_WHITE);
        break;
    case ClipShape::Kind::Path:
    case ClipShape::Kind::Stroke:
        for (PointF p : s.path) dl->PathLineTo(iv(p + o));
        if (s.kind == ClipShape::Kind::Path) {
            dl->PathFillConvex(IM_COL32_WHITE);
        } else {
            dl->PathStroke(IM_COL32_WHITE, s.closed ? ImDrawFlags_Closed : 0, s.width);
        }
        break;
    }
    dl->Flags = saved;
}

// ---------------------------------------------------------------------------------------------------------
// Paint

void Paint(Ops& ops, NRGBA color) {
    // Fills the clip bounds as they are, with no origin added.
    RectF b = ops.ClipBounds();
    ops.DrawList()->AddRectFilled(iv(b.Min), iv(b.Max), col(color));
}

void FillRect(Ops& ops, RectF r, NRGBA color) {
    if (color.A == 0 || r.Empty()) return;
    PointF o = ops.Origin();
    ops.DrawList()->AddRectFilled(iv(r.Min + o), iv(r.Max + o), col(color));
}

void FillRRect(Ops& ops, RectF r, float radius, NRGBA color) {
    if (color.A == 0 || r.Empty()) return;
    PointF o = ops.Origin();
    ImDrawList* dl = ops.DrawList();
    pathRRect(dl, iv(r.Min + o), iv(r.Max + o), radius);
    dl->PathFillConvex(col(color));
}

void StrokeRRect(Ops& ops, RectF r, float radius, float width, NRGBA color) {
    if (color.A == 0 || width <= 0) return;
    PointF o = ops.Origin();
    ImDrawList* dl = ops.DrawList();
    pathRRect(dl, iv(r.Min + o), iv(r.Max + o), radius);
    dl->PathStroke(col(color), ImDrawFlags_Closed, width);
}

void FillEllipse(Ops& ops, RectF r, NRGBA color) {
    if (color.A == 0 || r.Empty()) return;
    PointF o = ops.Origin();
    ImDrawList* dl = ops.DrawList();
    pathEllipse(dl, iv(r.Min + o), iv(r.Max + o));
    dl->PathFillConvex(col(color));
}

void StrokeEllipse(Ops& ops, RectF r, float width, NRGBA color) {
    if (color.A == 0 || width <= 0) return;
    PointF o = ops.Origin();
    ImDrawList* dl = ops.DrawList();
    pathEllipse(dl, iv(r.Min + o), iv(r.Max + o));
    dl->PathStroke(col(color), ImDrawFlags_Closed, width);
}

void StrokeArc(Ops& ops, PointF c, float r, float a0, float sweep, float width, NRGBA color) {
    if (color.A == 0 || width <= 0 || r <= 0) return;
    ImDrawList* dl = ops.DrawList();
    // About one segment per 2 px of arc: a full turn of radius 10 gives ceil(2π·10/2) = 32.
    int n = std::clamp(int(std::ceil(std::abs(sweep) * r / 2.0f)), 4, 256);
    dl->PathArcTo(iv(c + ops.Origin()), r, a0, a0 + sweep, n);
    dl->PathStroke(col(color), 0, width);
}

void PaintImage(Ops& ops, const Image& image, RectF dst, NRGBA tint) {
    if (image.Empty() || dst.Empty() || tint.A == 0) return;
    // The texture is asked for at the drawn size in whole pixels, so Image can choose a resampled
    // copy; with no backend nothing is drawn.
    void* tex = image.Texture(RoundPx(dst.Max.X - dst.Min.X), RoundPx(dst.Max.Y - dst.Min.Y));
    if (!tex) return;
    PointF o = ops.Origin();
    ops.DrawList()->AddImage(tex, iv(dst.Min + o), iv(dst.Max + o), {0, 0}, {1, 1}, col(tint));
}

}  // namespace korvane::gui::toolkit
