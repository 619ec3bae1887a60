/*
 * Turns outlines made of move, line and cubic steps into coverage images, cached per pixel size in
 * state that copies of an icon share. Raster quantises the outline to 1/64 unit and rasterises it
 * with stb_truetype into one alpha byte per pixel. It then expands that into white RGBA. PaintIcon
 * picks the size from the destination and draws the cached image there.
 */
#include "gui/toolkit/vector.h"

#include "gui/toolkit/ops.h"

#include <stb_truetype.h>

#include <cmath>

namespace korvane::gui::toolkit {

VectorIcon::VectorIcon(std::vector<PathOp> ops, float viewMin, float viewSize) : s_(std::make_shared<State>()) {
    s_->ops = std::move(ops);
    s_->min = viewMin;
    s_->size = viewSize;
}

const std::vector<PathOp>& VectorIcon::Outline() const {
    static const std::vector<PathOp> none;
    return s_ ? s_->ops : none;
}

const Image& VectorIcon::Raster(int px) const {
    static const Image empty;
    // An icon with no outline, or a size of zero or less, gives a shared empty image.
    if (Empty() || px <= 0) return empty;
    if (auto it = s_->rasters.find(px); it != s_->rasters.end()) return it->second;

    // The rasteriser takes 16-bit coordinates: outline units × 64 keep sub-unit precision.
    constexpr float kUnit = 64;
    std::vector<stbtt_vertex> v;
    // Rounds to the nearest 1/64 unit; coordinates must stay within about ±512 units to fit in 16
    // bits.
    auto q = [](float f) { return static_cast<stbtt_vertex_type>(std::lround(f * kUnit)); };
    for (const PathOp& op : s_->ops) {
        stbtt_vertex x{};
        switch (op.Kind) {
        case PathOp::Move: x.type = STBTT_vmove; x.x = q(op.P[0].X); x.y = q(op.P[0].Y); break;
        case PathOp::Line: x.type = STBTT_vline; x.x = q(op.P[0].X); x.y = q(op.P[0].Y); break;
        case PathOp::Cubic:
            x.type = STBTT_vcubic;
            x.cx = q(op.P[0].X), x.cy = q(op.P[0].Y), x.cx1 = q(op.P[1].X), x.cy1 = q(op.P[1].Y);
            x.x = q(op.P[2].X), x.y = q(op.P[2].Y);
            break;
        case PathOp::Close: continue;
        }
        v.push_back(x);
    }
    std::vector<uint8_t> alpha(size_t(px) * size_t(px));
    stbtt__bitmap bm{px, px, px, alpha.data()};
    // For a view of 0–24 at 48 px, the scale is 48 / (24 × 64) = 0.03125, so 24 units (1536) land
    // at 48 px. The shift moves viewMin to pixel 0.
    float scale = float(px) / (s_->size * kUnit);
    float shift = -s_->min * kUnit * scale;
    stbtt_Rasterize(&bm, 0.25f, v.data(), int(v.size()), scale, scale, shift, shift, 0, 0, 0, nullptr);
    std::vector<uint8_t> rgba(alpha.size() * 4, 255);
    for (size_t i = 0; i < alpha.size(); i++) rgba[i * 4 + 3] = alpha[i];
    // Cached in the shared state, so the reference stays valid while that state lives, because map
    // nodes do not move.
    return s_->rasters.emplace(px, Image::FromRGBA(px, px, std::move(rgba))).first->second;
}

void PaintIcon(Ops& ops, const VectorIcon& icon, RectF dst, NRGBA color) {
    // The side is the smaller of dst's width and height, so a 20 × 24 dst paints a 20 px square at
    // its top-left corner.
    int px = RoundPx(std::min(dst.Max.X - dst.Min.X, dst.Max.Y - dst.Min.Y));
    const Image& img = icon.Raster(px);
    if (img.Empty()) return;
    PointF at{std::round(dst.Min.X), std::round(dst.Min.Y)};
    PaintImage(ops, img, {at, at + PointF{float(px), float(px)}}, color);
}

}  // namespace korvane::gui::toolkit
