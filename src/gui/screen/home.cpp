/*
 * Draws the right-hand home screen from the snapshot in ctx. Layout first reads the clicks on the
 * profile, dismiss and hero pressables. It then chooses the compact or normal metrics by the
 * available height and stacks the top bar, the status block, the hero button with its pill between
 * two fillers, and the traffic chips, server card and optional error banner at the bottom. The
 * hero's glow, arc, reveal and press values live in the Home members, so they carry from one frame
 * to the next. Its wording and colours come from the home_words functions.
 */
#include "gui/screen/home.h"

#include "gui/app/format.h"
#include "gui/icons/icons.h"
#include "gui/kit/location.h"
#include "gui/kit/status.h"
#include "gui/screen/home_words.h"

#include <chrono>

namespace korvane::gui::screen {

using namespace std::chrono_literals;
using theme::Tint;
using toolkit::LayoutContext;
using toolkit::NRGBA;
using toolkit::Rigid;

namespace {

// The values that differ between the normal and the compact layout.
struct Metrics {
    // Dp sizes in order: top inset, gap under the top bar, hero diameter, gap under the hero,
    // headline text size, gap between status lines, space at the bottom. subLines is the most
    // lines the sub-line may wrap to.
    float top, belowBar, hero, belowHero, headline, gap, bottom;
    int subLines;
};
// For example, the hero is 220 dp across in the normal layout and 168 dp in the compact one, and
// the sub-line gets 2 lines or 1.
constexpr Metrics kNormal{12, 28, 220, 22, 34, 8, 8, 2};
constexpr Metrics kCompact{4, 14, 168, 14, 28, 4, 0, 1};

}  // namespace

// A tap while connected only opens the confirmation and never disconnects at once. In any other
// state the toggle runs through do_ with a background context.
void heroTapped(const Ctx& ctx) {
    if (ctx.State.Connected()) {
        ctx.ConfirmDisconnect();
        return;
    }
    do_(ctx, [](app::Controller& c, const base::Context& bg) { c.Toggle(bg); });
}

Dimensions Home::Layout(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    // Clicks are taken before anything is drawn. The dismiss click clears the error only when a
    // controller is present.
    if (profile.Clicked(gtx)) ctx.OpenAccount();
    if (dismiss.Clicked(gtx) && ctx.Ctl) ctx.Ctl->ClearError();
    if (hero.Clicked(gtx)) heroTapped(ctx);

    // For example, at scale 1 a 700 px tall area is below 720 dp, so it uses kCompact.
    bool compact = float(gtx.Constraints.Max.Y) < gtx.Metric.DpF(720);
    const Metrics& m = compact ? kCompact : kNormal;
    // Each padded side uses padded's layout: m.top above, 16 below, 28 on the left and right.
    return toolkit::Inset{m.top, 16, 28, 28}.Layout(gtx, [&](LayoutContext gtx) {
        return column(toolkit::Alignment::Middle).Layout(gtx, {
            Rigid([&](LayoutContext gtx) { return topBar(ctx, gtx); }),
            kit::VSpace(m.belowBar),
            Rigid([&](LayoutContext gtx) { return statusBlock(ctx, gtx, compact); }),
            filler(),
            Rigid([&](LayoutContext gtx) {
                // With no minimum width, the hero and its pill keep their natural width and the
                // outer Middle column centres them.
                gtx.Constraints.Min.X = 0;
                return column(toolkit::Alignment::Middle).Layout(gtx, {
                    Rigid([&](LayoutContext gtx) { return heroButton(ctx, gtx, compact); }),
                    kit::VSpace(m.belowHero),
                    Rigid([&](LayoutContext gtx) {
                        Pill p = statusPill(ctx.State);
                        return kit::StatusPill(gtx, ctx.Th, p.Label, p.Dot, p.Text);
                    }),
                });
            }),
            filler(),
            Rigid([&](LayoutContext gtx) { return bottomStack(ctx, gtx); }),
            kit::VSpace(m.bottom),
        });
    });
}

Dimensions Home::topBar(const Ctx& ctx, LayoutContext gtx) {
    return toolkit::Inset{4, 4, 0, 0}.Layout(gtx, [&](LayoutContext gtx) {
        return row().Layout(gtx, {
            Rigid(ctx.Th.MarkLayout(32)),
            kit::HSpace(12),
            Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, theme::Title.Sized(24).Lines(1), "Korvane"); }),
            filler(),
            Rigid([&](LayoutContext gtx) { return kit::GlassIconButton(gtx, profile, icons::Person, 38); }),
        });
    });
}

Dimensions Home::statusBlock(const Ctx& ctx, LayoutContext gtx, bool compact) {
    const Metrics& m = compact ? kCompact : kNormal;
    theme::Style eyebrow = theme::Eyebrow.Sized(13);
    eyebrow.Family = std::string(theme::SansFamily);
    theme::Style head = theme::Title.Sized(m.headline).Tracked(-0.5f).Lines(1);
    head.Color = ctx.State.Connected() ? theme::Accent : theme::TextPrimary;
    theme::Style sub = theme::Body.With(theme::TextSecondary).Lines(m.subLines);
    return column().Layout(gtx, {
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, eyebrow, "STATUS"); }),
        kit::VSpace(m.gap),
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, head, headline(ctx.State)); }),
        kit::VSpace(m.gap),
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, sub, subLine(ctx.State, ctx.Now)); }),
    });
}

Dimensions Home::heroButton(const Ctx& ctx, LayoutContext gtx, bool compact) {
    const app::State& s = ctx.State;
    const bool connected = s.Connected(), busy = s.Busying(), still = ctx.Th.ReduceMotion;
    // The disc is 86% of the hero: 220 dp gives 189.2 dp, and 168 dp gives 144.48 dp.
    const float heroDp = compact ? kCompact.hero : kNormal.hero, discDp = heroDp * 0.86f;
    const int heroPx = gtx.Dp(heroDp), discPx = gtx.Dp(discDp);

    float arcPhase = 0;
    // The arc phase advances only while a change is under way. Otherwise it stays at 0 and the
    // animation is reset.
    if (busy) {
        arcPhase = arc.Phase(gtx, ctx.Now, 1600ms, still);
    } else {
        arc.Reset();
    }
    if (!connected) glow.Reset();
    // The reveal eases toward 1 over 320 ms when connecting and back toward 0 over 220 ms. The
    // press value follows hover, not the pressed state, over 140 ms. Both take the reduce-motion
    // flag.
    float rv = reveal.Towards(gtx, ctx.Now, connected ? 1 : 0, connected ? 320ms : 220ms, still);
    float pr = press.Towards(gtx, ctx.Now, hero.Hovered() ? 1 : 0, 140ms, still);
    // At full hover the ring is blended 55% from BorderStrong toward TextSecondary, and the disc
    // is blended fully from Panel to Raised.
    NRGBA ring = Tint(theme::BorderStrong, theme::TextSecondary, 0.55f * pr);
    NRGBA disc = Tint(theme::Panel, theme::Raised, pr);
    // Pressed shrinks the button to 98%. Otherwise hover grows it from 100% up to 102%.
    float scale = hero.Pressed() ? 0.98f : 1 + 0.02f * pr;

    auto layers = [&](LayoutContext gtx) {
        return kit::Stack(gtx, heroPx, heroPx, {
            [&](LayoutContext gtx) {
                // The glow layer draws nothing while the reveal is at 0 or below, so it only shows
                // once a connection is revealed.
                if (rv <= 0) return Dimensions{};
                return kit::RadialGlow(gtx, gtx.Dp(0.6f * heroDp), glow.Phase(gtx, ctx.Now, 3400ms, still), rv);
            },
            [&](LayoutContext gtx) { return kit::ConnectArc(gtx, heroPx, ring, busy, rv, arcPhase); },
            [&](LayoutContext gtx) { return kit::HeroShell(gtx, discPx, disc, ring, rv); },
            [&](LayoutContext gtx) {
                // The label keeps 16% of the disc clear on each side. For a 189 px disc,
                // int(30.24) = 30, so maxW = 129 px.
                int maxW = discPx - 2 * int(0.16f * float(discPx));
                gtx.Constraints = {{0, 0}, {maxW, discPx}};
                return heroLabel(ctx, gtx, discDp);
            },
        });
    };
    // The pressable gets an exact heroPx square, and Scaled applies the hover and press scale to
    // all four layers together.
    return hero.Layout(sizedCtx(heroPx, heroPx, gtx), [&](LayoutContext gtx) { return kit::Scaled(gtx, layers, scale); });
}

Dimensions Home::heroLabel(const Ctx& ctx, LayoutContext gtx, float discDp) {
    HeroContent hc = heroContent(ctx.State, ctx.Now);
    // An elapsed-time clock uses monospace on one line. Any other label is a centred footnote of
    // up to two lines.
    theme::Style label = hc.Clock ? theme::Mono(16).Weighted(theme::Medium).Lines(1)
                                  : theme::FootnoteStrong.Centered().Lines(2);
    label.Color = hc.LabelColor;
    // The icon is 24% of the disc in dp but never below 16 dp. For example, 144.48 × 0.24 ≈ 34.7
    // dp.
    float iconDp = std::max(0.24f * discDp, 16.0f);
    return column(toolkit::Alignment::Middle).Layout(gtx, {
        Rigid([&](LayoutContext gtx) { return kit::Icon(gtx, *hc.Icon, hc.IconColor, iconDp); }),
        kit::VSpace(8),
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, label, hc.Label); }),
    });
}

Dimensions Home::bottomStack(const Ctx& ctx, LayoutContext gtx) {
    const app::State& s = ctx.State;
    const bool connected = s.Connected();
    // Each chip is Flexed(1), so the three share the row's width equally. The value string is
    // moved into the closure because it is a temporary built per call.
    auto chip = [&](std::string_view label, std::string value, NRGBA color) {
        return toolkit::Flexed(1, [&ctx, label, value = std::move(value), color](LayoutContext gtx) {
            return kit::StatChip(gtx, ctx.Th, label, value, color);
        });
    };
    // Shown for each value while not connected.
    std::string dash = "—";
    std::vector<toolkit::FlexChild> kids{
        Rigid([&](LayoutContext gtx) {
            return row(toolkit::Alignment::Start).Layout(gtx, {
                chip("Download", connected ? app::Bytes(s.Status.Stats.RxBytes) : dash, theme::TextPrimary),
                kit::HSpace(10),
                chip("Upload", connected ? app::Bytes(s.Status.Stats.TxBytes) : dash, theme::TextPrimary),
                kit::HSpace(10),
                chip("Traffic", connected ? "HTTPS" : dash, connected ? theme::Accent : theme::TextPrimary),
            });
        }),
        kit::VSpace(12),
        Rigid([&](LayoutContext gtx) {
            ServerCard card = serverCard(s);
            kit::LocationTile t;
            t.Code = card.Code;
            t.Icon = icons::VerifiedUser;
            t.Title = card.Title;
            t.Subtitle = card.Subtitle;
            t.Live = connected;
            t.FlagWidth = 34;
            t.Padding = {10, 10, 14, 14};
            return kit::Surface{theme::Panel, theme::Border, 1, 14, {}, 58}.Layout(gtx, [&](LayoutContext gtx) {
                return t.Layout(ctx.Th, gtx);
            });
        }),
    };
    // The error banner and its 12 dp gap are added only while the snapshot holds an error.
    if (!s.Error.empty()) {
        kids.push_back(kit::VSpace(12));
        kids.push_back(Rigid([&](LayoutContext gtx) { return errorBanner(ctx, gtx); }));
    }
    return column().Layout(gtx, kids);
}

Dimensions Home::errorBanner(const Ctx& ctx, LayoutContext gtx) {
    // Panel fill, with a border blended 35% toward Warning, a 14 dp radius and 12 dp of padding.
    kit::Surface box{theme::Panel, Tint(theme::Panel, theme::Warning, 0.35f), 1, 14, toolkit::Inset::Uniform(12), 0};
    return box.Layout(gtx, [&](LayoutContext gtx) {
        return row(toolkit::Alignment::Start).Layout(gtx, {
            Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::Alert, theme::Warning, 18); }),
            kit::HSpace(10),
            toolkit::Flexed(1, [&](LayoutContext gtx) {
                return ctx.Th.Label(gtx, theme::Footnote.Weighted(theme::Medium), ctx.State.Error);
            }),
            kit::HSpace(10),
            Rigid([&](LayoutContext gtx) {
                // A click here is read by dismiss.Clicked at the top of Layout on a following
                // frame.
                return dismiss.Layout(gtx, [](LayoutContext gtx) {
                    return kit::Icon(gtx, icons::Cross, theme::TextSecondary, 14);
                });
            }),
        });
    });
}

}  // namespace korvane::gui::screen
