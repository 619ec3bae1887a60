/*
 * Converts path ops to and from the compact byte form. Encode writes the magic, the view box size
 * and a little-endian op count, then each op's kind byte and its points as little-endian
 * fixed-point int16 values. Decode walks the same layout and returns an error at the first byte
 * that breaks it.
 */
#include "gui/icons/encoding.h"

#include <cmath>

namespace korvane::gui::icons {

namespace {
constexpr uint8_t kMagic[4] = {'K', 'V', 'I', 1};
// Six fractional bits: a coordinate of 1.5 is stored as 96, and the int16 range spans about ±512.
constexpr float kFix = 64;

// Number of points an op kind carries: three for a cubic, none for a close, one for a move or a
// line.
int points(uint8_t kind) { return kind == 2 ? 3 : kind == 3 ? 0 : 1; }
}  // namespace

std::vector<uint8_t> Encode(const std::vector<toolkit::PathOp>& ops) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(uint8_t(kViewSize));
    out.push_back(uint8_t(ops.size() & 0xFF));
    out.push_back(uint8_t(ops.size() >> 8));
    for (const toolkit::PathOp& op : ops) {
        out.push_back(uint8_t(op.Kind));
        for (int i = 0; i < points(uint8_t(op.Kind)); i++) {
            for (float v : {op.P[i].X, op.P[i].Y}) {
                auto q = static_cast<int16_t>(std::lround(v * kFix));
                out.push_back(uint8_t(uint16_t(q) & 0xFF));
                out.push_back(uint8_t(uint16_t(q) >> 8));
            }
        }
    }
    return out;
}

base::Result<std::vector<toolkit::PathOp>> Decode(std::span<const uint8_t> d) {
    if (d.size() < 7 || !std::equal(kMagic, kMagic + 4, d.begin()) || d[4] != uint8_t(kViewSize)) {
        return base::New("bad header");
    }
    size_t n = size_t(d[5]) | size_t(d[6]) << 8, at = 7;
    std::vector<toolkit::PathOp> ops;
    ops.reserve(n);
    // lim is 24 + 8 = 32, so raw 0x4000 (256) is rejected while ±32 still passes.
    const float lim = -kViewMin + 8;  // control points may stray a little outside the box
    for (size_t k = 0; k < n; k++) {
        if (at >= d.size()) return base::New("truncated glyph");
        uint8_t kind = d[at++];
        if (kind > 3) return base::Errorf("unknown op {}", kind);
        toolkit::PathOp op;
        op.Kind = toolkit::PathOp::Op(kind);
        for (int i = 0; i < points(kind); i++) {
            if (at + 4 > d.size()) return base::New("truncated glyph");
            // Reads the two bytes at at as a signed little-endian value. For example, 0x40, 0xFF
            // gives -192, which is -3 after dividing by 64.
            auto rd = [&] { return float(int16_t(uint16_t(d[at] | d[at + 1] << 8))) / kFix; };
            float x = rd();
            at += 2;
            float y = rd();
            at += 2;
            if (std::abs(x) > lim || std::abs(y) > lim) return base::New("coordinate outside the view box");
            op.P[i] = {x, y};
        }
        ops.push_back(op);
    }
    // The declared count must use up the whole buffer: a count of 0 followed by one stray byte
    // fails here.
    if (at != d.size()) return base::New("trailing bytes");
    return ops;
}

}  // namespace korvane::gui::icons
