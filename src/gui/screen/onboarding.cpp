#include "gui/screen/onboarding.h"

#include "gui/app/website.h"
#include "gui/icons/icons.h"
#include "gui/kit/status.h"

namespace korvane::gui::screen {

using toolkit::LayoutContext;
using toolkit::Rigid;

namespace {

// Which of the three drawings a page shows in its card.
enum class Figure { Disguise, NoLogs, OneClick };

struct PageText {
    std::string_view Title, Body;
    Figure Art;
};

// Indexed by the page number 0 to 2, so its length has to agree with the three dots and with the p
// == 2 tests in Layout.
constexpr PageText kPages[3] = {
    {"Invisible to deep packet inspection.",
     "Korvane disguises your VPN as ordinary HTTPS — so firewalls and DPI can't see, throttle, or block it.",
     Figure::Disguise},
    {"Your activity stays yours.",
     "No logs, ever. Korvane never records what you browse, stream, or download — there's nothing to leak or hand "
     "over.",
     Figure::NoLogs},
    {"One click to connect.",
     "Korvane picks the fastest server automatically, or choose any country yourself. The tunnel itself is created "
     "by the Korvane background service — the first time you connect, your system will ask permission to set it "
     "up, and nothing is changed until you allow it.",
     Figure::OneClick},
};

// One line of small tertiary text, used as the footnote at the bottom of each figure; Lines(1)
// keeps it from wrapping inside the short card.
Dimensions caption(const Ctx& ctx, LayoutContext gtx, std::string_view text, bool centred = false) {
    theme::Style s = theme::Caption.With(theme::TextTertiary).Lines(1);
    return ctx.Th.Label(gtx, centred ? s.Centered() : s, text);
}

// The service's website as a secure address without its domain suffix: "https://korvane".
std::string mockAddress() {
    std::string_view site = app::Website();
    return "https://" + std::string(site.substr(0, site.rfind('.')));
}

// A browser's address bar over a page of placeholder text: the tunnel looks like any other website.
Dimensions disguise(const Ctx& ctx, LayoutContext gtx) {
    // The small letter-spaced tag at the right end of the address bar.
    theme::Style tls = theme::Eyebrow.Tracked(1.2f).Lines(1);
    kit::Surface bar{theme::Raised, theme::Border, 1, 999, {7, 7, 12, 12}, 0};
    return column().Layout(gtx, {
        Rigid([&](LayoutContext gtx) {
            return bar.Layout(gtx, [&](LayoutContext gtx) {
                return row().Layout(gtx, {
                    Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::Lock, theme::Accent, 13); }),
                    kit::HSpace(8),
                    toolkit::Flexed(1, [&](LayoutContext gtx) { return ctx.Th.Label(gtx, theme::Mono(13).Lines(1), mockAddress()); }),
                    Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, tls, "TLS 1.3"); }),
                });
            });
        }),
        kit::VSpace(16),
        Rigid([](LayoutContext gtx) { return skeletonBar(100, 10, gtx); }),
        kit::VSpace(8),
        Rigid([](LayoutContext gtx) { return skeletonBar(78, 8, gtx); }),
        kit::VSpace(8),
        Rigid([](LayoutContext gtx) { return skeletonBar(54, 8, gtx); }),
        filler(),
        Rigid([&](LayoutContext gtx) { return caption(ctx, gtx, "Indistinguishable from any other website"); }),
    });
}

// One numbered line of a log that stays empty.
Dimensions logLine(const Ctx& ctx, LayoutContext gtx, std::string_view number) {
    // The number at the left, then a hairline that fills whatever width remains.
    return row().Layout(gtx, {
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, theme::Mono(11).With(theme::TextTertiary).Lines(1), number); }),
        kit::HSpace(12),
        toolkit::Flexed(1, [](LayoutContext gtx) { return kit::Hairline(gtx, true, gtx.Constraints.Max.X, theme::Border); }),
    });
}

// A connection log with nothing in it.
Dimensions noLogs(const Ctx& ctx, LayoutContext gtx) {
    theme::Style label = theme::Eyebrow.Tracked(1.5f).Lines(1);
    return column().Layout(gtx, {
        Rigid([&](LayoutContext gtx) {
            return row().Layout(gtx, {
                Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::Lock, theme::TextSecondary, 15); }),
                kit::HSpace(8),
                toolkit::Flexed(1, [&](LayoutContext gtx) {
                    // Letter-spaced text keeps its own width: the row's share is taken whole all the same.
                    Dimensions d = ctx.Th.Label(gtx, label, "CONNECTION LOG");
                    return Dimensions{{gtx.Constraints.Min.X, d.Size.Y}, d.Baseline};
                }),
                Rigid([&](LayoutContext gtx) { return kit::StatusChip(gtx, ctx.Th, "empty", theme::TextSecondary); }),
            });
        }),
        kit::VSpace(16),
        toolkit::Flexed(1, [&](LayoutContext gtx) {
            // Three empty lines with gaps; being flexed, this block takes the card's spare height,
            // so the caption stays at the bottom.
            return column().Layout(gtx, {
                Rigid([&](LayoutContext gtx) { return logLine(ctx, gtx, "01"); }),
                kit::VSpace(8),
                Rigid([&](LayoutContext gtx) { return logLine(ctx, gtx, "02"); }),
                kit::VSpace(8),
                Rigid([&](LayoutContext gtx) { return logLine(ctx, gtx, "03"); }),
                kit::VSpace(8),
            });
        }),
        Rigid([&](LayoutContext gtx) { return caption(ctx, gtx, "Nothing to leak, and nothing to hand over"); }),
    });
}

// A miniature of the home screen's connect button, at rest.
Dimensions oneClick(const Ctx& ctx, LayoutContext gtx) {
    // The drawing is centred in the flexed space above the caption, so it sits in the middle
    // whatever height the card leaves.
    return column(toolkit::Alignment::Middle).Layout(gtx, {
        toolkit::Flexed(1, [](LayoutContext gtx) {
            return toolkit::Align(toolkit::Direction::Center, gtx, [](LayoutContext gtx) {
                // All layers scale from s: at s = 104 px the arc is 104 × 88 / 100 = 91 px and the
                // shell 104 × 74 / 100 = 76 px, integer division dropping the fractions.
                int s = gtx.Dp(104);
                return kit::Stack(gtx, s, s, {
                    [s](LayoutContext gtx) { return kit::Ring(gtx, s, theme::Tint(theme::Panel, theme::White, 0.05f), 1); },
                    [s](LayoutContext gtx) { return kit::ConnectArc(gtx, s * 88 / 100, theme::BorderStrong, false, 0, 0); },
                    [s](LayoutContext gtx) { return kit::HeroShell(gtx, s * 74 / 100, theme::Raised, theme::BorderStrong, 0); },
                    [](LayoutContext gtx) { return kit::Icon(gtx, icons::Power, theme::TextSecondary, 26); },
                });
            });
        }),
        kit::VSpace(12),
        Rigid([&](LayoutContext gtx) { return caption(ctx, gtx, "One control, and the service does the rest", true); }),
    });
}

// Every Figure value has a case; the empty result after the switch is reached only by a value
// outside the enum.
Dimensions figure(const Ctx& ctx, LayoutContext gtx, Figure f) {
    switch (f) {
    case Figure::Disguise: return disguise(ctx, gtx);
    case Figure::NoLogs: return noLogs(ctx, gtx);
    case Figure::OneClick: return oneClick(ctx, gtx);
    }
    return {};
}

}  // namespace

Dimensions Onboarding::Layout(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    kit::Backdrop(gtx);
    // The page as the frame began: the last-page test and the button label both use it, so a click
    // that advances from page 1 to 2 does not also finish in the same frame.
    const int p = page;
    // All three are read before any branch, so none is left unread because another decided the
    // outcome.
    bool skipped = skip.Clicked(gtx), had = have.Clicked(gtx), advanced = advance.Clicked(gtx);
    // Continue on the last page finishes like Skip and the link; without a controller nothing is
    // recorded and the page stays as it is. Otherwise an advance goes to p + 1, at most 2 because
    // p is below 2 there.
    if (skipped || had || (advanced && p == 2)) {
        if (ctx.Ctl) ctx.Ctl->SeenOnboarding();
    } else if (advanced) {
        page = p + 1;
    }
    // Dots are read after the buttons, so a dot clicked in the same frame as Continue wins.
    for (int i = 0; i < 3; i++) {
        if (dots[size_t(i)].Clicked(gtx)) page = i;
    }

    // The content column is 620 dp wide, or the window's width when that is narrower.
    int w = std::min(gtx.Dp(620), gtx.Constraints.Max.X);
    return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) {
        // Making the minimum height the maximum forces the column to fill the height, so the
        // flexed page view gets all the space the other rows leave.
        gtx.Constraints.Min = {w, gtx.Constraints.Max.Y};
        gtx.Constraints.Max.X = w;
        return column().Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                return toolkit::Inset{8, 0, 0, 20}.Layout(gtx, [&](LayoutContext gtx) {
                    return toolkit::Align(toolkit::Direction::NE, gtx, [&](LayoutContext gtx) {
                        return kit::TextLink(gtx, ctx.Th, skip, "Skip", theme::TextSecondary);
                    });
                });
            }),
            toolkit::Flexed(1, [&](LayoutContext gtx) { return pageView(ctx, gtx); }),
            Rigid([&](LayoutContext gtx) {
                return toolkit::Align(toolkit::Direction::N, gtx, [&](LayoutContext gtx) { return pageDots(gtx); });
            }),
            kit::VSpace(24),
            Rigid([&](LayoutContext gtx) {
                return toolkit::Inset{0, 28, 24, 24}.Layout(gtx, [&](LayoutContext gtx) {
                    return column().Layout(gtx, {
                        Rigid([&](LayoutContext gtx) {
                            // The label follows p, the page the frame began on.
                            return kit::CTA{&advance, p == 2 ? "Get started" : "Continue", false}.Layout(ctx.Th, gtx);
                        }),
                        kit::VSpace(12),
                        Rigid([&](LayoutContext gtx) {
                            return kit::TextLink(gtx, ctx.Th, have, "I already have an account", theme::TextSecondary);
                        }),
                    });
                });
            }),
        });
    });
}

Dimensions Onboarding::pageView(const Ctx& ctx, LayoutContext gtx) {
    // page always stays within 0 to 2: ShowPage clamps, dots set 0 to 2 and an advance never goes
    // past 2, so this index stays inside kPages.
    const PageText& pg = kPages[page];
    theme::Style title{std::string(theme::SansFamily), 30, theme::Semibold, theme::TextPrimary, -0.5f, 35};
    theme::Style body = theme::Body.With(theme::TextSecondary);
    // A taller line height than the body style's own, for the longer paragraphs.
    body.LineHeight = 26;
    return scroll.Centered(gtx, [&](LayoutContext gtx) {
        return toolkit::Inset{12, 12, 24, 24}.Layout(gtx, [&](LayoutContext gtx) {
            // Stretching to the full width makes the text wrap at the column's width rather than
            // shrink to the longest line.
            gtx.Constraints.Min.X = gtx.Constraints.Max.X;
            return column().Layout(gtx, {
                Rigid([&](LayoutContext gtx) {
                    // The card is exactly 180 dp tall whatever figure it holds, so the title does
                    // not move between pages.
                    gtx.Constraints.Min.Y = gtx.Constraints.Max.Y = gtx.Dp(180);
                    kit::Surface card{theme::Panel, theme::Border, 1, 20, toolkit::Inset::Uniform(20), 0};
                    return card.Layout(gtx, [&](LayoutContext gtx) { return figure(ctx, gtx, pg.Art); });
                }),
                kit::VSpace(32),
                Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, title, pg.Title); }),
                kit::VSpace(14),
                Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, body, pg.Body); }),
            });
        });
    });
}

Dimensions Onboarding::pageDots(LayoutContext gtx) {
    std::vector<toolkit::FlexChild> kids;
    // Dots are 7 dp high and 7 dp apart; the current one is 20 dp wide and the others 7 dp, which
    // turns it into a pill.
    int h = gtx.Dp(7);
    for (int i = 0; i < 3; i++) {
        if (i > 0) kids.push_back(kit::HSpace(7));
        kids.push_back(Rigid([this, i, h](LayoutContext gtx) {
            bool current = i == page;
            int w = gtx.Dp(current ? 20 : 7);
            kit::Surface pill{current ? theme::TextPrimary : theme::TextTertiary, {}, 0, 999, {}, 0};
            // The pressable is laid out at the dot's exact size, so its click area is the pill and
            // nothing more.
            return dots[size_t(i)].Layout(sizedCtx(w, h, gtx), [&](LayoutContext gtx) {
                // The pill's content claims exactly the minimum constraints, which sizedCtx set to
                // the dot's size.
                return pill.Layout(gtx, [](LayoutContext gtx) { return Dimensions{gtx.Constraints.Min, 0}; });
            });
        }));
    }
    return row().Layout(gtx, kids);
}

}  // namespace korvane::gui::screen
