/*
 * Implements the helpers screens share: starting controller actions off the drawing thread,
 * filling in confirmation dialogs, and small flex and skeleton-bar layouts. do_ bundles a shared
 * hold on the controller, the runner's context and the action into one task, then hands it to the
 * runner's Spawn or to a detached thread.
 */
#include "gui/screen/screen.h"

#include "gui/kit/prim.h"
#include "gui/toolkit/ops.h"

#include <thread>

namespace korvane::gui::screen {

void do_(const Ctx& ctx, Action action) {
    // No controller or an empty action starts nothing.
    if (!ctx.Ctl || !action) return;
    // The task keeps the controller alive for as long as its request runs.
    std::shared_ptr<app::Controller> ctl = ctx.Ctl->shared_from_this();
    base::Context c = ctx.runner ? ctx.runner->Ctx : base::Background();
    std::function<void()> task = [ctl = std::move(ctl), c = std::move(c), action = std::move(action)] {
        action(*ctl, c);
    };
    // A runner whose Spawn is empty falls back to a detached thread too.
    if (ctx.runner && ctx.runner->Spawn) {
        ctx.runner->Spawn(std::move(task));
    } else {
        std::thread(std::move(task)).detach();
    }
}

void confirmation(kit::Dialog& d, const toolkit::VectorIcon& icon, toolkit::NRGBA tint, std::string title, std::string message,
                  kit::DialogAction primary, kit::DialogAction second) {
    d.Icon = icon;
    d.IconTint = tint;
    d.Title = std::move(title);
    d.Message = std::move(message);
    d.Primary = std::move(primary);
    d.Second = std::move(second);
}

Dimensions spacer(toolkit::LayoutContext gtx) { return {gtx.Constraints.Min, 0}; }
toolkit::FlexChild filler() { return toolkit::Flexed(1, spacer); }
toolkit::Flex column(toolkit::Alignment a) { return toolkit::Flex{toolkit::Axis::Vertical, toolkit::Spacing::End, a}; }
toolkit::Flex row(toolkit::Alignment a) { return toolkit::Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, a}; }

Dimensions skeletonBar(int percent, float heightDp, toolkit::LayoutContext gtx) {
    int maxW = gtx.Constraints.Max.X;
    // Integer division drops the fraction: 78 percent of 301 px is 23478 / 100 = 234 px.
    int w = percent * maxW / 100, h = gtx.Dp(heightDp);
    toolkit::ClipShape s = kit::RRect(gtx, w, h, 999);
    toolkit::FillRRect(*gtx.Ops, s.rect, s.radius, theme::Raised);
    // The full width is reported whatever the bar's width, so bars of different lengths take the
    // same room in a column.
    return {{maxW, h}, 0};
}

toolkit::LayoutContext sizedCtx(int width, int height, toolkit::LayoutContext gtx) { return gtx.Exact({width, height}); }

}  // namespace korvane::gui::screen
