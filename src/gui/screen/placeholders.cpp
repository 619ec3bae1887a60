/*
 * Draws each route before the home screen as its name with an optional line of detail beneath,
 * centred over the backdrop. Splash and Unreachable show the snapshot's link detail, Login shows
 * its error, and Onboarding shows no detail.
 */
#include "gui/screen/placeholders.h"

#include "gui/kit/prim.h"

#include <string>

namespace korvane::gui::screen {

namespace {

// The route's name, and the detail below it when there is one, centred on the background.
Dimensions placeholder(const Ctx& ctx, std::string_view name, std::string_view detail) {
    ui::Context gtx = ctx.Gtx;
    kit::Backdrop(gtx);
    return ui::Align(ui::Direction::Center, gtx, [&](ui::Context gtx) {
        // The text column is at most 480 dp wide, so long detail wraps instead of spanning the
        // window.
        gtx.Constraints.Max.X = std::min(gtx.Constraints.Max.X, gtx.Dp(480));
        std::vector<ui::FlexChild> kids;
        kids.push_back(ui::Rigid([&](ui::Context gtx) {
            return ctx.Th.Label(gtx, theme::Headline.Centered(), name);
        }));
        // An empty detail adds neither the gap nor a second label.
        if (!detail.empty()) {
            kids.push_back(kit::VSpace(8));
            kids.push_back(ui::Rigid([&](ui::Context gtx) {
                return ctx.Th.Label(gtx, theme::Callout.With(theme::TextSecondary).Centered(), detail);
            }));
        }
        // Vertical, with each label centred across the column.
        return ui::Flex{ui::Axis::Vertical, ui::Spacing::End, ui::Alignment::Middle}.Layout(gtx, kids);
    });
}

}  // namespace

Dimensions Splash::Layout(const Ctx& ctx) { return placeholder(ctx, "Splash", ctx.State.LinkDetail); }

Dimensions Unreachable::Layout(const Ctx& ctx) { return placeholder(ctx, "Unreachable", ctx.State.LinkDetail); }

Dimensions Onboarding::Layout(const Ctx& ctx) { return placeholder(ctx, "Onboarding", {}); }

Dimensions Login::Layout(const Ctx& ctx) { return placeholder(ctx, "Login", ctx.State.Error); }

}  // namespace korvane::gui::screen
