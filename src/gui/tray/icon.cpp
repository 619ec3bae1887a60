/*
 * Decodes the embedded PNG artwork, scales it to a size × size canvas and, when asked, paints a
 * dot in a dark ring into the lower right corner; iconPNG encodes the same pixels back to PNG.
 * Calls flow iconPNG → iconImage → iconFrom → drawDot, and drawDot reads, shades and writes each
 * pixel through at, blend and put.
 */
#include "gui/tray/icon.h"

#include "gui/theme/theme.h"
#include "gui/toolkit/embedded.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace korvane::gui::tray {

// The embedded artwork (assets/brand/tray.png), compiled in by the build.
std::span<const toolkit::EmbeddedFile> assets();

namespace {

toolkit::NRGBA at(const Pixels& img, int x, int y) {
    // Pixel (x, y) starts at byte (y × Size + x) × 4, e.g. (2, 1) at 16 pixels is byte 72; x and y
    // are not checked.
    const uint8_t* p = &img.RGBA[(size_t(y) * size_t(img.Size) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void put(Pixels& img, int x, int y, toolkit::NRGBA c) {
    uint8_t* p = &img.RGBA[(size_t(y) * size_t(img.Size) + size_t(x)) * 4];
    p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
}

uint8_t mix(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(double(a) * (1 - t) + double(b) * t));
}

}  // namespace

toolkit::NRGBA blend(toolkit::NRGBA c, toolkit::NRGBA target, double t) {
    if (t <= 0) return c;
    if (t >= 1) return {target.R, target.G, target.B, 255};
    return {mix(c.R, target.R, t), mix(c.G, target.G, t), mix(c.B, target.B, t), mix(c.A, 255, t)};
}

void drawDot(Pixels& img) {
    const double s = img.Size;
    const double w = std::max(1.0, 0.0625 * s);  // the dark ring that parts the dot from the artwork
    const double r = 0.22 * s;
    // The centre sits on the diagonal so the ring's outer edge meets the right and bottom borders:
    // at 16 pixels w = 1, r = 3.52, c = 11.48.
    const double c = s - r - w;
    for (int y = 0; y < img.Size; ++y) {
        for (int x = 0; x < img.Size; ++x) {
            int dot = 0, ring = 0;
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    // Samples sit at quarter-pixel offsets, so each count is the pixel's coverage
                    // in sixteenths.
                    double d = std::hypot(x + (i + 0.5) / 4 - c, y + (j + 0.5) / 4 - c);
                    if (d <= r) {
                        ++dot;
                    } else if (d <= r + w) {
                        ++ring;
                    }
                }
            }
            if (dot == 0 && ring == 0) continue;
            // Ring first, then dot over it: 8 ring and 8 dot samples move the pixel halfway to
            // Background, then that result halfway to Accent.
            toolkit::NRGBA px = blend(at(img, x, y), theme::Background, ring / 16.0);
            put(img, x, y, blend(px, theme::Accent, dot / 16.0));
        }
    }
}

base::Result<Pixels> iconFrom(std::span<const uint8_t> artwork, int size, bool dot) {
    if (size <= 0) return base::Errorf("tray icon: invalid size {}", size);
    int w = 0, h = 0, n = 0;
    // Four channels are requested whatever the file holds; stbi_image_free runs on every return.
    std::unique_ptr<unsigned char, void (*)(void*)> src(
        stbi_load_from_memory(artwork.data(), int(artwork.size()), &w, &h, &n, 4), stbi_image_free);
    if (!src) {
        base::Error cause = base::New(stbi_failure_reason() ? stbi_failure_reason() : "unknown failure");
        return base::Wrap(cause, "tray icon: decode artwork: {}", cause);
    }
    // Width and height both become size, so non-square artwork is stretched.
    Pixels img{size, std::vector<uint8_t>(size_t(size) * size_t(size) * 4)};
    // Catmull-Rom on the stored values, with the edges clamped: the scaled image replaces the canvas.
    stbir_resize_uint8_generic(src.get(), w, h, 0, img.RGBA.data(), size, size, 0, 4, 3, 0, STBIR_EDGE_CLAMP,
                               STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr);
    if (dot) drawDot(img);
    return img;
}

base::Result<Pixels> iconImage(int size, bool dot) {
    const toolkit::EmbeddedFile* art = toolkit::FindEmbedded(assets(), "brand/tray.png");
    // A missing embedded file becomes empty artwork, leaving the error to iconFrom.
    return iconFrom(art ? art->Data : std::span<const uint8_t>(), size, dot);
}

base::Result<std::vector<uint8_t>> iconPNG(int size, bool dot) {
    auto img = iconImage(size, dot);
    if (!img) return img.error();
    std::vector<uint8_t> out;
    auto write = [](void* ctx, void* data, int n) {
        auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(ctx)->insert(static_cast<std::vector<uint8_t>*>(ctx)->end(), bytes,
                                                        bytes + n);
    };
    // Rows are packed, size × 4 bytes apart; size is positive here since iconImage succeeded.
    if (!stbi_write_png_to_func(write, &out, size, size, 4, img->RGBA.data(), size * 4)) {
        base::Error cause = base::New("the PNG writer failed");
        return base::Wrap(cause, "tray icon: encode: {}", cause);
    }
    return out;
}

}  // namespace korvane::gui::tray
