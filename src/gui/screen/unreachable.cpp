/*
 * Lays out the unreachable screen in a centred scroll. From top to bottom it draws a warning
 * badge, the title and explanation, a Try again button, and two cards. The first card is the
 * diagnosis, built from the snapshot's Endpoint and LinkDetail; the second gives the platform's
 * recovery commands and note. The only input is the retry button, read at the top of Layout before
 * anything is drawn; with no controller the click does nothing.
 */
#include "gui/screen/unreachable.h"

#include "gui/icons/icons.h"
#include "gui/kit/status.h"
#include "platform/texts.h"

namespace korvane::gui::screen {

using toolkit::LayoutContext;
using toolkit::Rigid;

namespace {

// A card of the screen: a 1 dp Border stroke, corners of 14 dp, the content inset 14 dp by 16 dp.
kit::Surface card(toolkit::NRGBA fill) { return {fill, theme::Border, 1, 14, {14, 14, 16, 16}, 0}; }

Dimensions mono(const Ctx& ctx, LayoutContext gtx, std::string_view text, toolkit::NRGBA color) {
    return ctx.Th.Label(gtx, theme::Mono(13).With(color), text);
}

}  // namespace

// Pairs the platform's recovery commands with its access-group note, for the recovery card.
RecoverySteps recoverySteps() { return {platform::RecoveryCommands(), platform::AccessGroupNote()}; }

Dimensions Unreachable::Layout(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    kit::Fill(gtx, theme::Background);
    // Retry only signals the connection loop, so it runs here rather than on a task.
    if (retry.Clicked(gtx) && ctx.Ctl) ctx.Ctl->Retry();
    return list.Centered(gtx, [&](LayoutContext gtx) {
        return toolkit::Inset::Uniform(20).Layout(gtx, [&](LayoutContext gtx) {
            // The content is capped at 520 dp; a narrower window gives it the full width left
            // after the 20 dp inset.
            int w = std::min(gtx.Dp(520), gtx.Constraints.Max.X);
            gtx.Constraints.Min.X = gtx.Constraints.Max.X = w;
            return content(ctx, gtx);
        });
    });
}

Dimensions Unreachable::content(const Ctx& ctx, LayoutContext gtx) {
    theme::Style title = theme::Title.Weighted(theme::Bold).Centered();
    theme::Style explain = theme::Callout.With(theme::TextSecondary).Centered();
    return column(toolkit::Alignment::Middle).Layout(gtx, {
        Rigid([](LayoutContext gtx) {
            int d = gtx.Dp(56);
            return kit::Stack(gtx, d, d, {
                [d](LayoutContext gtx) { return kit::Circle(gtx, d, theme::Tint(theme::Background, theme::Warning, 0.12f)); },
                [](LayoutContext gtx) { return kit::Icon(gtx, icons::Alert, theme::Warning, 26); },
            });
        }),
        kit::VSpace(16),
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, title, "Can't reach the Korvane service"); }),
        kit::VSpace(8),
        Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, explain,
                                "The background service holds your account and drives the tunnel. Nothing can "
                                "connect until it is running.");
        }),
        kit::VSpace(20),
        Rigid([&](LayoutContext gtx) {
            // The button is capped at 280 dp and shrinks with the column below that.
            int w = std::min(gtx.Dp(280), gtx.Constraints.Max.X);
            gtx.Constraints.Min.X = gtx.Constraints.Max.X = w;
            return kit::CTA{&retry, "Try again", false}.Layout(ctx.Th, gtx);
        }),
        kit::VSpace(20),
        Rigid([&](LayoutContext gtx) { return card(theme::Panel).Layout(gtx, [&](LayoutContext gtx) { return diagnosis(ctx, gtx); }); }),
        kit::VSpace(12),
        Rigid([&](LayoutContext gtx) { return card(theme::Raised).Layout(gtx, [&](LayoutContext gtx) { return recovery(ctx, gtx); }); }),
    });
}

// Where the application last reached the service, and what the connection loop says now.
Dimensions Unreachable::diagnosis(const Ctx& ctx, LayoutContext gtx) {
    const app::State& s = ctx.State;
    std::vector<toolkit::FlexChild> kids{
        Rigid([&](LayoutContext gtx) { return kit::SectionHeader(gtx, ctx.Th, "Endpoint"); }),
        kit::VSpace(6),
        Rigid([&](LayoutContext gtx) {
            // An empty endpoint is shown as "not resolved" rather than as a blank line.
            return mono(ctx, gtx, s.Endpoint.empty() ? "not resolved" : s.Endpoint, theme::TextPrimary);
        }),
    };
    // The Status section appears only when the connection loop has a detail to report.
    if (!s.LinkDetail.empty()) {
        kids.push_back(kit::VSpace(12));
        kids.push_back(Rigid([&](LayoutContext gtx) { return kit::SectionHeader(gtx, ctx.Th, "Status"); }));
        kids.push_back(kit::VSpace(6));
        kids.push_back(Rigid([&](LayoutContext gtx) { return mono(ctx, gtx, s.LinkDetail, theme::Warning); }));
    }
    return column(toolkit::Alignment::Start).Layout(gtx, kids);
}

Dimensions Unreachable::recovery(const Ctx& ctx, LayoutContext gtx) {
    RecoverySteps steps = recoverySteps();
    std::vector<toolkit::FlexChild> kids{
        Rigid([&](LayoutContext gtx) { return kit::SectionHeader(gtx, ctx.Th, "Try"); }),
        kit::VSpace(8),
    };
    for (std::string_view command : steps.Commands) {
        // The column lays out these children after the loop ends, so command is copied into the
        // lambda by value. ctx outlives the layout and is taken by reference.
        kids.push_back(Rigid([&ctx, command](LayoutContext gtx) {
            return row(toolkit::Alignment::Start).Layout(gtx, {
                Rigid([&](LayoutContext gtx) { return mono(ctx, gtx, "> ", theme::TextTertiary); }),
                toolkit::Flexed(1, [&](LayoutContext gtx) { return mono(ctx, gtx, command, theme::TextPrimary); }),
            });
        }));
        kids.push_back(kit::VSpace(6));
    }
    // This space adds to the 6 dp after the last command, leaving 12 dp before the note.
    kids.push_back(kit::VSpace(6));
    kids.push_back(Rigid([&](LayoutContext gtx) {
        return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextSecondary), steps.Note);
    }));
    return column(toolkit::Alignment::Start).Layout(gtx, kids);
}

}  // namespace korvane::gui::screen
