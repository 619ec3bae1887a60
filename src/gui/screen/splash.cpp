/*
 * Draws the splash centred on the background: the mark, the name, and below them the boot dots.
 * The dots are driven by one Animation whose phase runs over a cycle of 1.2 s.
 */
#include "gui/screen/splash.h"

#include <chrono>

namespace korvane::gui::screen {

using namespace std::chrono_literals;
using toolkit::LayoutContext;

// The phase is scaled by three and truncated: 0.5 gives 1, 0.99 gives 2, and 1.0 gives 3, which
// lights no dot.
int activeDot(float phase) { return int(phase * 3); }

Dimensions Splash::Layout(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    kit::Fill(gtx, theme::Background);
    theme::Style name{std::string(theme::SansFamily), 33, theme::Semibold, theme::TextPrimary, -0.4f};
    return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) {
        return toolkit::Flex{toolkit::Axis::Vertical, toolkit::Spacing::End, toolkit::Alignment::Middle}.Layout(gtx, {
            toolkit::Rigid(ctx.Th.MarkLayout(116)),
            kit::VSpace(28),
            toolkit::Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, name.Lines(1), "Korvane"); }),
            kit::VSpace(38),
            toolkit::Rigid([&](LayoutContext gtx) { return bootDots(ctx, gtx); }),
        });
    });
}

// One dot at a time steps from left to right, 0.4 s each; at rest all three are small and dim.
Dimensions Splash::bootDots(const Ctx& ctx, LayoutContext gtx) {
    int active = activeDot(dots.Phase(gtx, ctx.Now, 1200ms, ctx.Th.ReduceMotion));
    int cell = gtx.Dp(8), step = gtx.Dp(18), small = gtx.Dp(6);
    toolkit::NRGBA dim = theme::Tint(theme::Background, theme::TextPrimary, 0.25f);
    for (int i = 0; i < 3; i++) {
        bool lit = i == active;
        // The inset centres the smaller dot in its cell; at 1 dp per pixel, (8 - 6) / 2 = 1.
        int d = lit ? cell : small, inset = (cell - d) / 2;
        toolkit::Offset off(*gtx.Ops, toolkit::Point{i * step + inset, inset});
        kit::Circle(gtx, d, lit ? theme::TextPrimary : dim);
    }
    // The width is two steps and one cell: 2 × 18 + 8 = 44 dp.
    return {{gtx.Dp(44), cell}, 0};
}

}  // namespace korvane::gui::screen
