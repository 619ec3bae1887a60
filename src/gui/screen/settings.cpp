#include "gui/screen/settings.h"

#include "gui/icons/icons.h"
#include "gui/kit/status.h"

namespace korvane::gui::screen {

using ui::Context;

void Settings::init() {
    if (ready) return;
    ready = true;
    confirmation(confirmSignOut, icons::ExitToApp, theme::Danger, "Sign Out?",
                 "You'll be disconnected and signed out of this computer.", {"Sign Out", kit::DialogDanger},
                 {"Cancel", kit::DialogOutline});
    confirmation(confirmUpdate, icons::SystemUpdate, theme::Gold, "Install the update?",
                 "Korvane will restart to finish installing. Any active connection will drop.",
                 {"Install and Restart", kit::DialogAccent}, {"Not Now", kit::DialogOutline});
}

void Settings::Show() { scroll.List.ScrollToTop(); }

bool Settings::modal() const { return confirmSignOut.Showing() || confirmUpdate.Showing(); }

void Settings::updateDialogs(const Ctx& ctx) {
    init();
    if (confirmSignOut.Update(ctx.Gtx)) {
        do_(ctx, [](app::Controller& c, const base::Context& bg) { c.Logout(bg); });
    }
    if (confirmUpdate.Update(ctx.Gtx)) {
        do_(ctx, [](app::Controller& c, const base::Context& bg) { c.ApplyUpdate(bg, true); });
    }
}

void Settings::layoutDialogs(theme::Theme& th, Context gtx) {
    init();
    confirmSignOut.Layout(gtx, th);
    confirmUpdate.Layout(gtx, th);
}

Dimensions Settings::Layout(const Ctx& ctx) {
    init();
    if (!modal() && back.Clicked(ctx.Gtx)) ctx.GoHome();
    Context gtx = ctx.Gtx;
    kit::Backdrop(gtx);
    bool compact = float(gtx.Constraints.Max.Y) < gtx.Metric.DpF(720);
    auto topBar = [&](Context gtx) {
        return ui::Inset{4, 4, 0, 0}.Layout(gtx, [&](Context gtx) {
            return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(gtx, {
                ui::Rigid([&](Context gtx) { return kit::GlassIconButton(gtx, back, icons::ArrowBack, 38); }),
                kit::HSpace(12),
                ui::Rigid([&](Context gtx) {
                    theme::Style s = theme::Title.Sized(24).Lines(1);
                    return ctx.Th.Label(gtx, s, "Settings");
                }),
            });
        });
    };
    auto sheet = [&](Context gtx, int) {
        return ui::Inset{0, 24, 0, 12}.Layout(gtx, [&](Context gtx) {
            return ctx.Th.Label(gtx, theme::Callout.With(theme::TextSecondary),
                                "Account, preferences, updates and help will appear here.");
        });
    };
    return ui::Inset{compact ? 4.0f : 12.0f, 0, 28, 28}.Layout(gtx, [&](Context gtx) {
        int w = std::min(gtx.Constraints.Max.X, gtx.Dp(612));
        return ui::Align(ui::Direction::N, gtx, [&](Context gtx) {
            gtx.Constraints = {{w, gtx.Constraints.Max.Y}, {w, gtx.Constraints.Max.Y}};
            return ui::Flex{ui::Axis::Vertical}.Layout(gtx, {
                ui::Rigid([&](Context gtx) { return ui::Inset{0, 0, 0, 12}.Layout(gtx, topBar); }),
                kit::VSpace(16),
                ui::Flexed(1, [&](Context gtx) { return scroll.Layout(gtx, 1, sheet); }),
            });
        });
    });
}

}  // namespace korvane::gui::screen
