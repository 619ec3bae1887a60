/*
 * Builds the status widgets on the kit's primitives. Icons are painted into a square of whole
 * pixels. Tiles, chips and pills wrap content in a Surface with fixed colours, radii and dp
 * insets. CTA and GlassIconButton take input through a Pressable, and CTA is dimmed instead when
 * it is busy or has no Pressable. The connect-button layers (RadialGlow, HeroShell, ConnectArc)
 * each draw at the current origin over a square of the given size. RadialGlow reads glow images
 * from one process-wide, mutex-guarded cache keyed by sixteenth steps of intensity.
 */
#include "gui/kit/status.h"

#include "base/utf8.h"
#include "gui/icons/icons.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace korvane::gui::kit {

using theme::Tint;
using toolkit::Flex;
using toolkit::Point;

Dimensions Icon(LayoutContext gtx, const toolkit::VectorIcon& icon, NRGBA color, float sizeDp) {
    // The size is rounded to whole pixels once, and the same s is used for the paint rectangle and
    // the returned size, so they always agree.
    int s = gtx.Dp(sizeDp);
    toolkit::PaintIcon(*gtx.Ops, icon, {{0, 0}, {float(s), float(s)}}, color);
    return {{s, s}, 0};
}

Dimensions IconTile(LayoutContext gtx, const toolkit::VectorIcon& icon, NRGBA tint, float sizeDp) {
    int s = gtx.Dp(sizeDp);
    // sized makes the surface exactly s × s, so the tile is square whatever the caller's
    // constraints. The icon is drawn at half the dp size and centred by Align.
    return Surface{theme::Raised, theme::Border, 1, 10, {}, 0}.Layout(sized(gtx, s, s), [&](LayoutContext gtx) {
        return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) { return Icon(gtx, icon, tint, sizeDp / 2); });
    });
}

namespace {

// A pill holding a row that hugs its content, children centred vertically.
Dimensions pill(LayoutContext gtx, Surface s, std::initializer_list<toolkit::FlexChild> kids) {
    // Clearing the minimum lets the pill shrink to its content instead of stretching to a caller's
    // minimum. The minimum is cleared again inside the surface so the row hugs its children.
    gtx.Constraints.Min = {};
    return s.Layout(gtx, [&](LayoutContext gtx) {
        gtx.Constraints.Min = {};
        return Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, toolkit::Alignment::Middle}.Layout(gtx, kids);
    });
}

}  // namespace

Dimensions StatusChip(LayoutContext gtx, theme::Theme& th, std::string_view text, NRGBA color) {
    // Fill and stroke are the colour blended over Panel at 12% and 30%. Radius 999 turns the box
    // into a pill.
    Surface s{Tint(theme::Panel, color, 0.12f), Tint(theme::Panel, color, 0.3f), 1, 999, {5, 5, 10, 10}, 0};
    gtx.Constraints.Min = {};
    return s.Layout(gtx, [&](LayoutContext gtx) {
        theme::Style st{std::string(theme::SansFamily), 10, theme::Bold, color, 0.8f, 0};
        return th.Label(gtx, st.Lines(1), base::ToUpper(text));
    });
}

Dimensions StatusPill(LayoutContext gtx, theme::Theme& th, std::string_view text, NRGBA dot, NRGBA textColor) {
    return pill(gtx, Surface{theme::Panel, theme::Border, 1, 999, {8, 8, 14, 14}, 0},
                {toolkit::Rigid([&](LayoutContext gtx) { return Circle(gtx, gtx.Dp(7), dot); }), HSpace(8),
                 toolkit::Rigid([&](LayoutContext gtx) {
                     theme::Style st{std::string(theme::SansFamily), 13, theme::Medium, textColor, 0, 0};
                     return th.Label(gtx, st.Lines(1), text);
                 })});
}

Dimensions StatChip(LayoutContext gtx, theme::Theme& th, std::string_view label, std::string_view value, NRGBA color) {
    // Unlike the pills, the minimum is not cleared here, so the chip still honours a minimum size
    // passed in by the caller.
    return Surface{theme::Panel, theme::Border, 1, 14, {10, 10, 12, 12}, 0}.Layout(gtx, [&](LayoutContext gtx) {
        return Flex{toolkit::Axis::Vertical}.Layout(gtx, {
            toolkit::Rigid([&](LayoutContext gtx) { return th.Label(gtx, theme::Eyebrow.Tracked(1.5f).Lines(1), base::ToUpper(label)); }),
            VSpace(6),
            toolkit::Rigid([&](LayoutContext gtx) { return th.Label(gtx, theme::Mono(16).With(color).Lines(1), value); }),
        });
    });
}

Dimensions FeaturePill(LayoutContext gtx, theme::Theme& th, std::string_view text) {
    return pill(gtx, Surface{theme::Panel, theme::Border, 1, 999, {8, 8, 12, 12}, 0},
                {toolkit::Rigid([&](LayoutContext gtx) { return Circle(gtx, gtx.Dp(5), theme::TextTertiary); }), HSpace(6),
                 toolkit::Rigid([&](LayoutContext gtx) {
                     return th.Label(gtx, theme::Footnote.Weighted(theme::Medium).With(theme::TextSecondary).Lines(1), text);
                 })});
}

Dimensions CTA::Layout(theme::Theme& th, LayoutContext gtx) const {
    bool enabled = !Busy;
    // Disabled is written on every layout, so the Pressable follows Busy as it changes between
    // frames.
    if (Press) Press->Disabled = !enabled;
    NRGBA fill = theme::TextPrimary;
    // Hover only lightens the fill when the button can be pressed; a busy button keeps its plain
    // fill.
    if (enabled && Press && Press->Hovered()) fill = Tint(theme::TextPrimary, theme::White, 0.1f);
    NRGBA text = theme::Black;
    Widget content = [&](LayoutContext gtx) {
        // Setting both min and max fixes the height at 54 dp, while the width stays as the caller
        // allows.
        gtx.Constraints.Min.Y = gtx.Constraints.Max.Y = gtx.Dp(54);
        return Surface{fill, {}, 0, 14, {}, 0}.Layout(gtx, [&](LayoutContext gtx) {
            return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) {
                gtx.Constraints.Min = {};
                std::vector<toolkit::FlexChild> kids;
                kids.push_back(toolkit::Rigid([&](LayoutContext gtx) {
                    return th.Label(gtx, theme::Body.Weighted(theme::Semibold).With(text).Lines(1), Title);
                }));
                if (Busy) {
                    kids.push_back(HSpace(10));
                    kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return Icon(gtx, icons::Refresh, text, 16); }));
                }
                return Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, toolkit::Alignment::Middle}.Layout(gtx, kids);
            });
        });
    };
    // Only an enabled button with a Pressable takes input. A busy button, or one without a
    // Pressable, is drawn under Fade(0.45) in a disabled context.
    if (enabled && Press) return Press->Layout(gtx, content);
    return Dim(gtx.Disabled(), content, 0.45f);
}

Dimensions GlassIconButton(LayoutContext gtx, Pressable& p, const toolkit::VectorIcon& icon, float sizeDp) {
    int s = gtx.Dp(sizeDp);
    NRGBA fill = p.Hovered() ? theme::Raised : theme::Panel;
    return p.Layout(sized(gtx, s, s), [&](LayoutContext gtx) {
        Circle(gtx, s, fill);
        Ring(gtx, s, theme::Border, 1);
        // i is the icon's pixel size. An offset of (s − i) / 2 centres it; for example, 40 dp at
        // scale 1 gives s = 40, i = 20 and an offset of 10.
        int i = gtx.Dp(sizeDp / 2);
        toolkit::Offset off(*gtx.Ops, Point{(s - i) / 2, (s - i) / 2});
        Icon(gtx, icon, theme::TextPrimary, sizeDp / 2);
        return Dimensions{{s, s}, 0};
    });
}

// ---------------------------------------------------------------------------------------------------------
// The glow

namespace {
// glowMu guards glowCache. The cache is never emptied, so it holds at most 16 images.
std::mutex glowMu;
std::map<int, toolkit::Image> glowCache;  // by intensity step 1..16; never emptied
}  // namespace

std::optional<toolkit::Image> glowArt(float level) {
    // The level is rounded to sixteenths: 0.2 gives int(3.7) = 3, and anything under 1/32 gives 0,
    // which means no image.
    int n = int(level * 16 + 0.5f);
    if (n <= 0) return std::nullopt;
    n = std::min(n, 16);
    std::lock_guard lock(glowMu);
    if (auto it = glowCache.find(n); it != glowCache.end()) return it->second;
    std::vector<uint8_t> px(64 * 64 * 4, 0);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            // d is the distance from the centre at 31.5, scaled so the inscribed circle has d = 1.
            // Pixels at d ≥ 1, such as the corners, stay transparent.
            double d = std::hypot((x - 31.5) / 31.5, (y - 31.5) / 31.5);
            if (d >= 1) continue;
            uint8_t* p = &px[size_t(y * 64 + x) * 4];
            p[0] = theme::Accent.R, p[1] = theme::Accent.G, p[2] = theme::Accent.B;
            // Alpha falls off as (1 − d)². For example, n = 16 and d = 0.5 give 255 · 0.25 + 0.5,
            // which truncates to 64.
            p[3] = uint8_t(255.0 * (n / 16.0) * (1 - d) * (1 - d) + 0.5);
        }
    }
    return glowCache.emplace(n, toolkit::Image::FromRGBA(64, 64, std::move(px))).first->second;
}

Dimensions RadialGlow(LayoutContext gtx, int r, float phase, float k) {
    // The size is 2r × 2r even when nothing is drawn, so the layout does not jump when the glow is
    // off.
    Dimensions d{{2 * r, 2 * r}, 0};
    if (k <= 0 || r <= 0) return d;
    float q = 2 * phase;
    // w is a triangle over the phase. It is 0 at phase 0, 1 at 0.5, and 0.5 at both 0.25 and 0.75.
    float w = q > 1 ? 2 - q : q;
    // With k = 1 the level runs from 0.1 (n = 2) at phase 0 to 0.2 (n = 3) at mid-phase.
    std::optional<toolkit::Image> img = glowArt((0.1f + 0.1f * w) * k);
    if (!img) return d;
    toolkit::RectF box{{0, 0}, {float(2 * r), float(2 * r)}};
    // The clip limits the image paint to the 2r square.
    toolkit::Clip clip(*gtx.Ops, toolkit::ClipShape::Rect(box));
    toolkit::PaintImage(*gtx.Ops, *img, box);
    return d;
}

Dimensions HeroShell(LayoutContext gtx, int size, NRGBA disc, NRGBA rim, float t) {
    Circle(gtx, size, Tint(disc, theme::HeroTint, t));
    // At t = 0 the given colours are used. At t = 1 the shell is fully HeroTint and Accent, and
    // the rim widens from 1.5 to 2.
    Ring(gtx, size, Tint(rim, theme::Accent, t), Lerp(1.5f, 2, t));
    return {{size, size}, 0};
}

Dimensions ConnectArc(LayoutContext gtx, int size, NRGBA ring, bool spinning, float t, float phase) {
    Ring(gtx, size, Tint(ring, theme::Accent, t), 2);
    if (spinning) {
        constexpr float pi = std::numbers::pi_v<float>;
        // With y pointing down, phase 0 starts the quarter arc at the top. Phase 0.25 starts it at
        // the right, so the arc turns clockwise once per phase cycle.
        Arc(gtx, size, theme::Warning, 2, 2 * pi * phase - pi / 2, pi / 2);
    }
    return {{size, size}, 0};
}

}  // namespace korvane::gui::kit
