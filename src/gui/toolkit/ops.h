// The operation list of one frame: what widgets draw into, and the transforms, clips, macros and paints
// that shape it.
//
// Contents
//   Ops          the frame's list: origin, clip stack, hit regions, markers
//   Offset       pushes a translation of the origin (RAII)
//   Macro/CallOp record drawing, then place it later, elsewhere or scaled, above what was drawn meanwhile
//   Clip         clips everything drawn inside it to a shape (rectangle, rounded rectangle, ellipse, convex
//                path, stroked path); shapes other than rectangles clip through the stencil buffer
//   Paint…       solid colour and image paint
//
// Drawing goes into a Dear ImGui draw list; widgets never need to touch it, but DrawList() is there for
// primitives this header lacks (draw at Origin()).
#pragma once

#include "gui/toolkit/geom.h"

#include <cstdint>
#include <span>
#include <vector>

struct ImDrawList;

namespace korvane::gui::toolkit {

class Image;

// What the pointer shows over a hit region.
enum class Cursor : uint8_t { Default, Hand, Text };

// How a hit region takes input. Click regions take hover and presses, Scroll regions take the wheel, Block
// regions take everything and give it to nobody (a modal layer over what lies beneath).
enum class HitKind : uint8_t { Click, Scroll, Block };

// An input area registered during a frame, in window pixels once the frame is complete.
struct HitRegion {
    RectF Rect;
    uint64_t Id = 0;
    HitKind Kind = HitKind::Click;
    Cursor Pointer = Cursor::Default;
};

// A position a widget wants to learn after the frame is laid out (where it finally landed on screen).
struct Marker {
    uint64_t Id = 0;
    PointF Pos;
};

class Ops {
public:
    // viewport: the window's area in pixels. The list must stay valid while the Ops is used.
    Ops(ImDrawList* list, RectF viewport);
    ~Ops();
    Ops(const Ops&) = delete;
    Ops& operator=(const Ops&) = delete;

    ImDrawList* DrawList() const { return list_; }
    // Where the widget being drawn has its top-left corner, in the coordinates of the current recording.
    PointF Origin() const { return origin_; }
    RectF Viewport() const { return viewport_; }
    // The innermost clip's bounding rectangle, in the same coordinates as Origin().
    RectF ClipBounds() const { return clips_.back().bounds; }
    int StencilLevel() const { return level_; }

    // Registers an input area (local to Origin(), cut to the current clip).
    void AddHit(RectF local, uint64_t id, HitKind kind, Cursor pointer);
    // Registers a marker at a position local to Origin().
    void AddMarker(uint64_t id, PointF local);
    // Hit regions and markers of the frame, in window pixels; complete when no recording is open.
    const std::vector<HitRegion>& Hits() const { return hits_; }
    const std::vector<Marker>& Markers() const { return markers_; }

private:
    friend class Offset;
    friend class Macro;
    friend class CallOp;
    friend class Clip;

    struct ClipState {
        RectF rect;    // scissor rectangle
        RectF bounds;  // bounding box of the clip shape (within rect)
    };
    struct Recording {
        PointF origin;
        int level = 0;
        int cmdStart = 0, idxStart = 0, vtxStart = 0, hitStart = 0, markerStart = 0;
        std::vector<std::pair<int, int>> foreignVtx;  // vertex ranges of macros recorded earlier, placed here
        size_t clipDepth = 0;
    };

    void pushScissor(RectF r, RectF bounds);
    void compact();
    void popScissor();

    ImDrawList* list_;
    RectF viewport_;
    PointF origin_;
    int level_ = 0;
    std::vector<ClipState> clips_;
    std::vector<Recording> recordings_;
    std::vector<HitRegion> hits_;
    std::vector<Marker> markers_;
};

// Moves the origin by d until destroyed.
class Offset {
public:
    Offset(Ops& ops, PointF d) : ops_(ops), saved_(ops.origin_) { ops.origin_ = ops.origin_ + d; }
    Offset(Ops& ops, Point d) : Offset(ops, PointF{float(d.X), float(d.Y)}) {}
    ~Offset() { ops_.origin_ = saved_; }
    Offset(const Offset&) = delete;
    Offset& operator=(const Offset&) = delete;

private:
    Ops& ops_;
    PointF saved_;
};

// Recorded drawing, ready to be placed once. Placing it translates it by the difference between the
// origin where it is placed and the origin where it was recorded, cuts it to the clip current at the place
// and stacks its stencil clips on the ones active there. An empty CallOp places nothing.
class CallOp {
public:
    CallOp() = default;
    // Places the recording at the current origin, above everything drawn so far.
    void Add(Ops& ops);
    // Same, scaled uniformly by s about pivot (local to the current origin).
    void AddScaled(Ops& ops, PointF pivot, float s);

private:
    friend class Macro;
    void place(Ops& ops, PointF pivot, float s);

    PointF origin_;
    int level_ = 0;
    int idxBase_ = 0;
    bool placed_ = false;
    std::vector<unsigned char> cmds_;  // ImDrawCmd records, stored as bytes to keep ImGui out of this header
    std::vector<unsigned short> idx_;
    std::vector<std::pair<int, int>> vtx_;
    std::vector<HitRegion> hits_;
    std::vector<Marker> markers_;
};

// Records everything drawn between Record and Stop, taking it out of the frame. Recordings nest; inside
// one, clips start afresh (a recording is clipped where it is placed).
class Macro {
public:
    static Macro Record(Ops& ops);
    CallOp Stop();
    Macro(Macro&& o) noexcept : ops_(o.ops_) { o.ops_ = nullptr; }
    Macro(const Macro&) = delete;
    ~Macro();  // an unstopped recording is stopped and thrown away

private:
    explicit Macro(Ops& ops) : ops_(&ops) {}
    Ops* ops_;
};

// A clip shape, in coordinates local to the origin.
struct ClipShape {
    enum class Kind : uint8_t { Rect, RRect, Ellipse, Path, Stroke };
    Kind kind = Kind::Rect;
    RectF rect;                    // Rect, RRect, Ellipse
    float radius = 0;              // RRect: corner radius in px (capped at half the shorter side)
    std::span<const PointF> path;  // Path (convex, closed) and Stroke
    float width = 0;               // Stroke
    bool closed = false;           // Stroke

    static ClipShape Rect(RectF r) { return make(Kind::Rect, r); }
    static ClipShape RRect(RectF r, float radius) {
        ClipShape s = make(Kind::RRect, r);
        s.radius = radius;
        return s;
    }
    static ClipShape Ellipse(RectF r) { return make(Kind::Ellipse, r); }
    static ClipShape Path(std::span<const PointF> convex) {
        ClipShape s = make(Kind::Path, {});
        s.path = convex;
        return s;
    }
    static ClipShape Stroke(std::span<const PointF> pts, float width, bool closed) {
        ClipShape s = make(Kind::Stroke, {});
        s.path = pts;
        s.width = width;
        s.closed = closed;
        return s;
    }

private:
    static ClipShape make(Kind k, RectF r) {
        ClipShape s;
        s.kind = k;
        s.rect = r;
        return s;
    }
};

// Clips everything drawn while it lives to the shape (and to the enclosing clips). Stencil edges are hard:
// paint the shape's own fill with anti-aliasing underneath when the edge shows.
class Clip {
public:
    Clip(Ops& ops, const ClipShape& shape);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

private:
    void stencilShape(const ClipShape& s);
    Ops& ops_;
    ClipShape shape_;
    bool stencil_;
};

// Paints the whole current clip with a colour.
void Paint(Ops& ops, NRGBA color);
// Filled and stroked shapes with anti-aliased edges, local to the origin. Strokes are centred on the outline.
void FillRect(Ops& ops, RectF r, NRGBA color);
void FillRRect(Ops& ops, RectF r, float radius, NRGBA color);
void StrokeRRect(Ops& ops, RectF r, float radius, float width, NRGBA color);
void FillEllipse(Ops& ops, RectF r, NRGBA color);
void StrokeEllipse(Ops& ops, RectF r, float width, NRGBA color);
// A circular arc about c with radius r from angle a0 through sweep (radians, y down: -π/2 is the top).
void StrokeArc(Ops& ops, PointF c, float r, float a0, float sweep, float width, NRGBA color);
// Paints an image stretched over dst, multiplied by tint.
void PaintImage(Ops& ops, const Image& image, RectF dst, NRGBA tint = {255, 255, 255, 255});

}  // namespace korvane::gui::toolkit
