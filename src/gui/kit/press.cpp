/*
 * Implements Pressable as a thin layer over toolkit::Clickable that honours Disabled, together
 * with the text link, the switch and the settings rows. Row, ToggleRow and InfoRow share one
 * inset, one horizontal flex (Spacing::End, middle-aligned) and titleBlock for their text column.
 * Row draws its hover or press fill through Press->HoverFill, so the fill lies beneath the
 * content.
 */
#include "gui/kit/press.h"

#include "base/utf8.h"
#include "gui/icons/icons.h"
#include "gui/kit/status.h"

namespace korvane::gui::kit {

using theme::Tint;
using toolkit::Flex;
using toolkit::Point;

// ---------------------------------------------------------------------------------------------------------
// Pressable, TextLink

bool Pressable::Clicked(LayoutContext gtx) {
    // Click.Clicked is called even while disabled, so the pending input is consumed and cannot
    // fire once the press is enabled again.
    bool c = Click.Clicked(gtx);
    return c && !Disabled;
}

Dimensions Pressable::Layout(LayoutContext gtx, const Widget& w) {
    // A disabled press never lays out its clickable, so no hit region, cursor or hover state
    // exists for it.
    if (Disabled) return w(gtx);
    return Click.Layout(gtx, w);
}

std::optional<NRGBA> Pressable::Fill(NRGBA color) const {
    // Pressed is checked first, so a pointer held down over the area gets the tint rather than the
    // plain hover colour.
    if (Pressed()) return Tint(color, theme::White, 0.04f);
    if (Hovered()) return color;
    return std::nullopt;
}

Widget Pressable::HoverFill(Widget w, NRGBA color, float radiusDp) const {
    return [this, w = std::move(w), color, radiusDp](LayoutContext gtx) {
        std::optional<NRGBA> fill = Fill(color);
        if (!fill) return w(gtx);
        // The content is recorded first so its size is known. The fill is then painted at that
        // size and the recording replayed on top of it.
        toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
        Dimensions d = w(gtx);
        toolkit::CallOp call = m.Stop();
        toolkit::ClipShape s = RRect(gtx, d.Size.X, d.Size.Y, radiusDp);
        toolkit::FillRRect(*gtx.Ops, s.rect, s.radius, *fill);
        call.Add(*gtx.Ops);
        return d;
    };
}

Dimensions TextLink(LayoutContext gtx, theme::Theme& th, Pressable& p, std::string_view text, NRGBA color) {
    return p.Layout(gtx, [&](LayoutContext gtx) {
        // Raises the minimum height to 44 dp but never above Max.Y: with Max.Y = 30 px the minimum
        // becomes 30.
        gtx.Constraints.Min.Y = std::min(std::max(gtx.Constraints.Min.Y, gtx.Dp(44)), gtx.Constraints.Max.Y);
        NRGBA c = p.Hovered() ? Tint(theme::Background, color, 0.75f) : color;
        return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) {
            return toolkit::Inset{0, 0, 12, 12}.Layout(gtx, [&](LayoutContext gtx) {
                return th.Label(gtx, theme::Callout.With(c).Lines(1), text);
            });
        });
    });
}

// ---------------------------------------------------------------------------------------------------------
// Toggle

Dimensions Toggle::Layout(LayoutContext gtx) {
    int w = gtx.Dp(44), h = gtx.Dp(26);
    return Bool.Layout(gtx, [&](LayoutContext gtx) {
        bool on = Bool.Value;
        // The 26 dp radius is capped by RRect at half the height, which gives a full pill.
        toolkit::ClipShape track = RRect(gtx, w, h, 26);
        toolkit::FillRRect(*gtx.Ops, track.rect, track.radius, on ? theme::Accent : theme::Raised);
        // The border runs half a pixel in from each edge, so the 1 px line falls on whole pixels.
        toolkit::StrokeRRect(*gtx.Ops, {{0.5f, 0.5f}, {float(w) - 0.5f, float(h) - 0.5f}}, track.radius - 0.5f, 1,
                        theme::Border);
        // The thumb leaves 3 dp on every side. At scale 1 it is 20 px wide, at x = 3 when off and
        // x = 44 − 26 + 3 = 21 when on, leaving 3 px on the right.
        int d = h - gtx.Dp(6), y = gtx.Dp(3);
        int x = on ? w - h + gtx.Dp(3) : gtx.Dp(3);
        toolkit::Offset off(*gtx.Ops, Point{x, y});
        Circle(gtx, d, on ? theme::Black : theme::TextSecondary);
        return Dimensions{{w, h}, 0};
    });
}

// ---------------------------------------------------------------------------------------------------------
// Rows

theme::Style rowSubtitle() { return theme::Footnote.Sized(12).With(theme::TextSecondary); }

namespace {

constexpr toolkit::Inset kRowInset{10, 10, 14, 14};

// Title (Callout, medium) with an optional second line 1 dp below it.
Widget titleBlock(theme::Theme& th, std::string_view title, NRGBA color, std::string_view second,
                  const theme::Style& secondStyle, bool secondFirst = false) {
    // Only th is captured by reference; the views must still point to strings that outlive the
    // returned widget.
    return [&th, title, color, second, secondStyle, secondFirst](LayoutContext gtx) {
        auto titleW = [&](LayoutContext gtx) {
            return th.Label(gtx, theme::Callout.Weighted(theme::Medium).With(color).Lines(1), title);
        };
        auto secondW = [&](LayoutContext gtx) { return th.Label(gtx, secondStyle, second); };
        if (second.empty()) return toolkit::Flex{toolkit::Axis::Vertical}.Layout(gtx, {toolkit::Rigid(titleW)});
        // InfoRow uses this order so its label sits above the value.
        if (secondFirst) {
            return toolkit::Flex{toolkit::Axis::Vertical}.Layout(gtx, {toolkit::Rigid(secondW), VSpace(1), toolkit::Rigid(titleW)});
        }
        return toolkit::Flex{toolkit::Axis::Vertical}.Layout(gtx, {toolkit::Rigid(titleW), VSpace(1), toolkit::Rigid(secondW)});
    };
}

Flex rowFlex() { return Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, toolkit::Alignment::Middle}; }

}  // namespace

Dimensions Row::Layout(theme::Theme& th, LayoutContext gtx) const {
    NRGBA tint = IconTint.A == 0 ? theme::TextSecondary : IconTint;
    NRGBA titleColor = theme::TextPrimary;
    // Destructive overrides any IconTint as well as the title colour.
    if (Destructive) tint = titleColor = theme::Danger;
    Widget content = [&](LayoutContext gtx) {
        return kRowInset.Layout(gtx, [&](LayoutContext gtx) {
            std::vector<toolkit::FlexChild> kids;
            kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return IconTile(gtx, Icon, tint, 30); }));
            kids.push_back(HSpace(12));
            kids.push_back(toolkit::Flexed(1, titleBlock(th, Title, titleColor, Subtitle, rowSubtitle().Lines(1))));
            if (!Value.empty()) {
                kids.push_back(HSpace(8));
                kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return th.Label(gtx, rowSubtitle().Lines(1), Value); }));
            }
            // External is tested first, so Chevron is ignored when both are set.
            if (External) {
                kids.push_back(HSpace(8));
                kids.push_back(toolkit::Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::OpenInNew, theme::TextTertiary, 14); }));
            } else if (Chevron) {
                kids.push_back(HSpace(8));
                kids.push_back(toolkit::Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::ChevronRight, theme::TextTertiary, 16); }));
            }
            return rowFlex().Layout(gtx, kids);
        });
    };
    if (!Press) return content(gtx);
    // A radius of 0 gives a square fill, because rows sit inside a Section card that clips its own
    // corners.
    return Press->Layout(gtx, Press->HoverFill(content, theme::Raised, 0));
}

Dimensions ToggleRow::Layout(theme::Theme& th, LayoutContext gtx) const {
    return kRowInset.Layout(gtx, [&](LayoutContext gtx) {
        // The toggle's own clickable handles input; the row itself takes no clicks, and a null
        // Toggle leaves the slot empty.
        return rowFlex().Layout(gtx, {
            toolkit::Rigid([&](LayoutContext gtx) { return IconTile(gtx, Icon, theme::TextSecondary, 30); }),
            HSpace(12),
            toolkit::Flexed(1, titleBlock(th, Title, theme::TextPrimary, Subtitle, rowSubtitle().Lines(2))),
            HSpace(8),
            toolkit::Rigid([&](LayoutContext gtx) { return Toggle ? Toggle->Layout(gtx) : Dimensions{}; }),
        });
    });
}

Dimensions InfoRow::Layout(theme::Theme& th, LayoutContext gtx) const {
    NRGBA tint = Tint.A == 0 ? theme::TextSecondary : Tint;
    return kRowInset.Layout(gtx, [&](LayoutContext gtx) {
        // Value is passed as the title and Title as the small line shown first, so the label is
        // above and the value below.
        return rowFlex().Layout(gtx, {
            toolkit::Rigid([&](LayoutContext gtx) { return IconTile(gtx, Icon, tint, 30); }),
            HSpace(12),
            toolkit::Flexed(1, titleBlock(th, Value, theme::TextPrimary, Title, rowSubtitle().Lines(1), true)),
        });
    });
}

Dimensions SectionHeader(LayoutContext gtx, theme::Theme& th, std::string_view text) {
    return th.Label(gtx, theme::Eyebrow, base::ToUpper(text));
}

Dimensions Section(LayoutContext gtx, theme::Theme& th, std::string_view title, const std::vector<Widget>& rows) {
    return Flex{toolkit::Axis::Vertical}.Layout(gtx, {
        toolkit::Rigid([&](LayoutContext gtx) {
            // The header keeps 6 dp clear below and 4 dp on the left.
            return toolkit::Inset{0, 6, 4, 0}.Layout(gtx, [&](LayoutContext gtx) { return SectionHeader(gtx, th, title); });
        }),
        toolkit::Rigid([&](LayoutContext gtx) {
            // Rows are stacked with no spacing, and the 20 dp rounded Surface clips them to its
            // corners.
            return Surface{theme::Panel, theme::Border, 1, 20, {}, 0}.Layout(gtx, [&](LayoutContext gtx) {
                std::vector<toolkit::FlexChild> kids;
                for (const Widget& r : rows) kids.push_back(toolkit::Rigid(r));
                return Flex{toolkit::Axis::Vertical}.Layout(gtx, kids);
            });
        }),
    });
}

Dimensions RowDivider(LayoutContext gtx, float offsetDp) {
    // The line starts off px in and runs to the right edge, never shorter than 0. The returned
    // size still spans the full width.
    int off = gtx.Dp(offsetDp), w = gtx.Constraints.Max.X;
    toolkit::Offset o(*gtx.Ops, Point{off, 0});
    Hairline(gtx, true, std::max(0, w - off), theme::Border);
    return {{w, 1}, 0};
}

}  // namespace korvane::gui::kit
