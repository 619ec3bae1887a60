// Geometry, colour and the dp/sp metric of the toolkit layer.
//
// Layout works in whole device pixels: constraints, sizes and offsets are integers. Sizes written in dp
// (device-independent pixels) and sp (scaled pixels for text) become device pixels through Metric, rounding
// to the nearest pixel with halves away from zero.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvane::gui::toolkit {

struct Point {
    int X = 0, Y = 0;
    friend Point operator+(Point a, Point b) { return {a.X + b.X, a.Y + b.Y}; }
    friend Point operator-(Point a, Point b) { return {a.X - b.X, a.Y - b.Y}; }
    friend bool operator==(Point a, Point b) = default;
};

struct PointF {
    float X = 0, Y = 0;
    friend PointF operator+(PointF a, PointF b) { return {a.X + b.X, a.Y + b.Y}; }
    friend PointF operator-(PointF a, PointF b) { return {a.X - b.X, a.Y - b.Y}; }
    friend bool operator==(PointF a, PointF b) = default;
};

// An axis-aligned rectangle from Min (inclusive) to Max (exclusive), in device pixels.
struct RectF {
    PointF Min, Max;
    bool Contains(PointF p) const { return p.X >= Min.X && p.X < Max.X && p.Y >= Min.Y && p.Y < Max.Y; }
    bool Empty() const { return Max.X <= Min.X || Max.Y <= Min.Y; }
    RectF Intersect(const RectF& o) const {
        return {{std::max(Min.X, o.Min.X), std::max(Min.Y, o.Min.Y)},
                {std::min(Max.X, o.Max.X), std::min(Max.Y, o.Max.Y)}};
    }
    friend bool operator==(const RectF&, const RectF&) = default;
};

// The sizes a widget may take: at least Min, at most Max, in device pixels.
struct Constraints {
    Point Min, Max;
    static Constraints Exact(Point size) { return {size, size}; }
    // size clamped into [Min, Max].
    Point Constrain(Point size) const {
        return {std::clamp(size.X, Min.X, std::max(Min.X, Max.X)), std::clamp(size.Y, Min.Y, std::max(Min.Y, Max.Y))};
    }
    friend bool operator==(const Constraints&, const Constraints&) = default;
};

// What a widget occupies. Baseline is the distance from the bottom edge up to the baseline of its first line
// of text (0 when it holds none).
struct Dimensions {
    Point Size;
    int Baseline = 0;
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

// A colour: 8-bit red, green, blue and alpha, not premultiplied.
struct NRGBA {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    friend bool operator==(NRGBA, NRGBA) = default;
};

// Rounds to the nearest whole pixel, halves away from zero (2.5 → 3, -0.5 → -1).
inline int RoundPx(float v) { return static_cast<int>(std::lround(v)); }

// Device pixels per dp and per sp. The window derives both from the monitor's content scale.
struct Metric {
    float PxPerDp = 1;
    float PxPerSp = 1;
    int Dp(float v) const { return RoundPx(v * PxPerDp); }
    int Sp(float v) const { return RoundPx(v * PxPerSp); }
    float DpF(float v) const { return v * PxPerDp; }
    float SpF(float v) const { return v * PxPerSp; }
};

}  // namespace korvane::gui::toolkit
