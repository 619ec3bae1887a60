/*
 * Draws the screens' error banner: a rounded box tinted with Danger, holding an alert glyph, the
 * message taking the spare width, and an optional dismiss cross.
 */
#include "gui/screen/banner.h"

#include "gui/icons/icons.h"
#include "gui/kit/status.h"

namespace korvane::gui::screen {

using toolkit::LayoutContext;

Dimensions errorBanner(std::string_view text, const Ctx& ctx, kit::Pressable* dismiss) {
    kit::Surface box{theme::Tint(theme::Background, theme::Danger, 0.12f), {}, 0, 10, toolkit::Inset::Uniform(12), 0};
    return box.Layout(ctx.Gtx, [&](LayoutContext gtx) {
        std::vector<toolkit::FlexChild> kids{
            toolkit::Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::Alert, theme::Danger, 18); }),
            kit::HSpace(10),
            toolkit::Flexed(1, [&](LayoutContext gtx) { return ctx.Th.Label(gtx, theme::Footnote.With(theme::Danger), text); }),
        };
        // Without a dismiss Pressable the row ends at the text. The 14 dp cross takes its input
        // through the Pressable.
        if (dismiss) {
            kids.push_back(kit::HSpace(10));
            kids.push_back(toolkit::Rigid([dismiss](LayoutContext gtx) {
                return dismiss->Layout(gtx, [](LayoutContext gtx) { return kit::Icon(gtx, icons::Cross, theme::Danger, 14); });
            }));
        }
        // Children are aligned at the start, so a message that wraps over several lines keeps the
        // glyph beside its first line.
        return row(toolkit::Alignment::Start).Layout(gtx, kids);
    });
}

}  // namespace korvane::gui::screen
