/*
 * Draws country flags and location rows. FlagTile sizes a box w px wide and w × 3 / 4 high. It
 * paints the flag image from flags::Op clipped to a 2 dp rounded corner, or else a Raised
 * placeholder holding the code in capitals or the icon. LocationTile::Layout resolves its padding
 * and colours from its fields. It then lays out flag, text and trailing mark in a horizontal flex
 * inside a 14 dp rounded Surface, wrapped in Press when one is given.
 */
#include "gui/kit/location.h"

#include "base/utf8.h"
#include "gui/flags/flags.h"
#include "gui/kit/status.h"

namespace korvane::gui::kit {

using theme::Tint;
using toolkit::Flex;
using toolkit::Point;


namespace {

void flagArt(LayoutContext gtx, int w, int h, const toolkit::Image& img) {
    // An empty image draws nothing, but FlagTile still reports the full box size.
    if (img.Empty()) return;
    toolkit::ClipShape s = RRect(gtx, w, h, 2);
    {
        toolkit::Clip clip(*gtx.Ops, s);
        toolkit::PaintImage(*gtx.Ops, img, s.rect);
    }
    // The outline is drawn after the clip closes, so it sits over the image's edge.
    StrokeInside(gtx, w, h, PanelLift, 2, 1);
}

}  // namespace

Dimensions FlagTile(LayoutContext gtx, theme::Theme& th, std::string_view code, const toolkit::VectorIcon& icon, NRGBA tint,
                    float widthDp) {
    // Integer arithmetic: 26 dp at scale 1 gives 26 × 3 / 4 = 19 px.
    int w = gtx.Dp(widthDp), h = w * 3 / 4;
    if (std::optional<toolkit::Image> img = flags::Op(code)) {
        flagArt(gtx, w, h, *img);
        return {{w, h}, 0};
    }
    return Surface{theme::Raised, PanelLift, 1, 2, {}, 0}.Layout(sized(gtx, w, h), [&](LayoutContext gtx) {
        return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) {
            // A non-empty code takes precedence over the icon, and its text size scales with the
            // tile width.
            if (!code.empty()) {
                return th.Label(gtx, theme::Mono(0.34f * widthDp).Weighted(theme::Bold).With(theme::TextSecondary).Lines(1),
                                base::ToUpper(code));
            }
            if (!icon.Empty()) return Icon(gtx, icon, tint, 0.44f * widthDp);
            return Dimensions{};
        });
    });
}

Dimensions LocationTile::Layout(theme::Theme& th, LayoutContext gtx) const {
    toolkit::Inset pad = Padding;
    // All-zero Padding means "use the default": 8 dp vertically, or 9 dp when there is a subtitle,
    // and 8 dp at the sides.
    if (pad.Top == 0 && pad.Bottom == 0 && pad.Left == 0 && pad.Right == 0) {
        float v = Subtitle.empty() ? 8 : 9;
        pad = {v, v, 8, 8};
    }
    NRGBA fill{}, stroke{};
    // When selected, the fill is Panel with an outline 35 % towards Accent. A hover or press fill
    // replaces only the fill and keeps that outline.
    if (Selected) fill = theme::Panel, stroke = Tint(theme::Panel, theme::Accent, 0.35f);
    if (Press) {
        if (std::optional<NRGBA> f = Press->Fill(theme::Raised)) fill = *f;
    }
    // Alpha 0 in the tint fields stands for the TextSecondary default.
    NRGBA iconTint = IconTint.A == 0 ? theme::TextSecondary : IconTint;
    NRGBA subTint = SubtitleTint.A == 0 ? theme::TextSecondary : SubtitleTint;
    Widget surface = [&](LayoutContext gtx) {
        return Surface{fill, stroke, 1, 14, pad, 0}.Layout(gtx, [&](LayoutContext gtx) {
            theme::Style words = theme::Callout.Lines(1);
            if (Selected || !Subtitle.empty()) words = words.Weighted(theme::Semibold);
            return Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, toolkit::Alignment::Middle}.Layout(gtx, {
                toolkit::Rigid([&](LayoutContext gtx) {
                    // The flex passes its cross-axis minimum down, so it is cleared to keep the
                    // flag at its own height instead of stretching it.
                    gtx.Constraints.Min.Y = 0;
                    return FlagTile(gtx, th, Code, Icon, iconTint, FlagWidth);
                }),
                HSpace(12),
                toolkit::Flexed(1, [&](LayoutContext gtx) {
                    gtx.Constraints.Min.Y = 0;
                    if (Subtitle.empty()) return th.Label(gtx, words, Title);
                    return Flex{toolkit::Axis::Vertical}.Layout(gtx, {
                        toolkit::Rigid([&](LayoutContext gtx) { return th.Label(gtx, words, Title); }),
                        VSpace(1),
                        toolkit::Rigid([&](LayoutContext gtx) {
                            return th.Label(gtx, theme::Footnote.Sized(12).With(subTint).Lines(1), Subtitle);
                        }),
                    });
                }),
                toolkit::Rigid([&](LayoutContext gtx) {
                    gtx.Constraints.Min.Y = 0;
                    // Live takes precedence over Selected: a location can show only one trailing
                    // mark.
                    if (Live) return Circle(gtx, gtx.Dp(9), theme::Accent);
                    if (Selected) return Tick(gtx);
                    return Dimensions{};
                }),
            });
        });
    };
    // Without Press the tile is drawn with no clickable region and no hover fill.
    if (Press) return Press->Layout(gtx, surface);
    return surface(gtx);
}

}  // namespace korvane::gui::kit
