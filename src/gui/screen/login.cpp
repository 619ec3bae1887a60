/*
 * Shows the sign-in screen in one of two forms, chosen by the login status. Any status other than
 * pending shows the invitation with its Sign In button. A pending login shows the approval view:
 * the code to compare, a copy link, the sign-in page's host, the expiry countdown, a button to
 * reopen the page, the address and a cancel link. Layout reads all four pressables' clicks first
 * and acts on only one of them. The content is then placed in a centred scroll area at most 440 dp
 * wide. The copyable "Copied" feedback depends on copiedAt, which Layout sets and codeCard reads
 * on later frames.
 */
#include "gui/screen/login.h"

#include "base/weblink.h"
#include "gui/app/website.h"
#include "gui/kit/status.h"
#include "gui/screen/banner.h"
#include "gui/toolkit/input.h"

#include <fmt/format.h>

#include <chrono>

namespace korvane::gui::screen {

using namespace std::chrono_literals;
using toolkit::LayoutContext;
using toolkit::Rigid;

namespace {

// How long "Copied" replaces "Copy code" after a copy.
constexpr auto kCopiedFor = 2s;


// A style with its own line height (the text styles carry the default one for their size).
theme::Style spaced(theme::Style s, float lineHeight) {
    s.LineHeight = lineHeight;
    return s;
}

// w with n dp clear on the left and right.
toolkit::FlexChild padded(float n, toolkit::Widget w) {
    // Only the left and right insets are set, so vertical spacing stays with the VSpace children.
    return Rigid([n, w = std::move(w)](LayoutContext gtx) { return toolkit::Inset{0, 0, n, n}.Layout(gtx, w); });
}

// w at its natural size, so the column centres it.
toolkit::FlexChild natural(toolkit::Widget w) {
    return Rigid([w = std::move(w)](LayoutContext gtx) {
        // Clearing the minimum width keeps the widget from stretching to the column, so the Middle
        // alignment can centre it.
        gtx.Constraints.Min.X = 0;
        return w(gtx);
    });
}

// w, cut at the constraints' width when it is wider (text that never wraps, such as letter-spaced text).
Dimensions clipped(LayoutContext gtx, const toolkit::Widget& w) {
    // The widget is recorded first so its size is known before deciding to clip. If it fits, it is
    // replayed as it is. If not, it is replayed inside a clip of max × height and reported at max
    // width. For example, a 520 px label in 400 px reports 400.
    toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
    Dimensions d = w(gtx);
    toolkit::CallOp call = m.Stop();
    int max = gtx.Constraints.Max.X;
    if (d.Size.X <= max) {
        call.Add(*gtx.Ops);
        return d;
    }
    // The clip is pushed before the replay so that the replayed ops fall inside it.
    toolkit::Clip clip(*gtx.Ops, toolkit::ClipShape::Rect({{0, 0}, {float(max), float(d.Size.Y)}}));
    call.Add(*gtx.Ops);
    return {{max, d.Size.Y}, d.Baseline};
}

}  // namespace

// Remaining time at or below zero counts as expired. Otherwise it is truncated to whole seconds
// and shown as mm:ss. For example, 125.7 s gives "02:05", and 6000 s gives "100:00" because {:02}
// only pads.
std::string expiryLabel(const base::Time& expiresAt, toolkit::FrameTime now) {
    auto remaining = expiresAt.Sys() - now;
    if (remaining <= remaining.zero()) return "This code has expired.";
    auto left = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    return fmt::format("This code expires in {:02}:{:02}.", left / 60, left % 60);
}

// Each control byte (below 0x20, or 0x7F) becomes the replacement character. Every other byte is
// kept as it is, so multi-byte UTF-8 passes through. The reserve is only a hint, since each
// replacement takes more than one byte.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += "\uFFFD";
        } else {
            out += c;
        }
    }
    return out;
}

Dimensions Login::Layout(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    kit::Fill(gtx, theme::Background);
    const ipc::LoginState& login = ctx.State.Login;

    // At most one control acts per frame; every pressable's clicks are taken so none is left for later.
    bool start = signIn.Clicked(gtx), again = reopen.Clicked(gtx), copied = copy.Clicked(gtx),
         cancelled = cancel.Clicked(gtx);
    // Priority when several clicks arrive: sign in or reopen first, then copy, then cancel.
    if (start || again) {
        do_(ctx, [](app::Controller& c, const base::Context& bg) { c.StartLogin(bg); });
    } else if (copied) {
        // Copying needs a non-empty code and an enabled context. Stamping copiedAt with the frame
        // time starts the 2 s "Copied" window.
        if (!login.UserCode.empty() && gtx.Enabled()) {
            gtx.Source->WriteClipboard(login.UserCode);
            copiedAt = ctx.Now;
        }
    } else if (cancelled) {
        do_(ctx, [](app::Controller& c, const base::Context& bg) { c.CancelLogin(bg); });
    }

    return scroll.Centered(gtx, [&](LayoutContext gtx) {
        // The width is fixed to the smaller of 440 dp and what is available, for both the minimum
        // and the maximum, so every child is laid out at exactly that width.
        int w = std::min(gtx.Dp(440), gtx.Constraints.Max.X);
        gtx.Constraints.Min.X = gtx.Constraints.Max.X = w;
        return toolkit::Inset{24, 24, 0, 0}.Layout(gtx, [&](LayoutContext gtx) {
            // Only the pending status shows the approval view. Every other status, including
            // empty, shows the invitation.
            return login.Status == ipc::login::Pending ? approval(ctx, gtx) : invitation(ctx, gtx);
        });
    });
}

Dimensions Login::invitation(const Ctx& ctx, LayoutContext gtx) {
    theme::Style name{std::string(theme::SansFamily), 34, theme::Semibold, theme::TextPrimary, -0.4f};
    std::string note = fmt::format("Signing in opens {} in your browser, where you approve this computer. Accounts "
                                   "are created in the Korvane mobile app.",
                                   app::Website());
    std::vector<toolkit::FlexChild> kids{
        Rigid(ctx.Th.MarkLayout(80)),
        kit::VSpace(12),
        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, name.Lines(1), "Korvane"); }),
        kit::VSpace(16),
        Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, theme::Headline.With(theme::TextSecondary).Centered(), "Secure Internet, Built Properly");
        }),
        kit::VSpace(16),
        padded(12, [&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, spaced(theme::Callout.With(theme::TextSecondary).Centered(), 22),
                                "Korvane disguises your VPN as ordinary HTTPS, so firewalls and deep packet inspection "
                                "can't see, throttle, or block it.");
        }),
        kit::VSpace(24),
        Rigid([&](LayoutContext gtx) {
            // The rows are centred across the whole width, so the pills take all of it.
            Dimensions d = kit::Wrap(gtx, 8, 8, {
                [&](LayoutContext gtx) { return kit::FeaturePill(gtx, ctx.Th, "Gets through firewalls"); },
                [&](LayoutContext gtx) { return kit::FeaturePill(gtx, ctx.Th, "Stealth protocol"); },
                [&](LayoutContext gtx) { return kit::FeaturePill(gtx, ctx.Th, "No logs, ever"); },
            });
            // The height comes from the wrapped rows.
            return Dimensions{{gtx.Constraints.Max.X, d.Size.Y}, d.Baseline};
        }),
        kit::VSpace(24),
    };
    // The error banner sits between the feature pills and the button only while an error is set.
    if (!ctx.State.Error.empty()) {
        kids.push_back(Rigid([&](LayoutContext gtx) {
            return toolkit::Inset{0, 12, 24, 24}.Layout(gtx, [&](LayoutContext gtx) { return errorBanner(ctx.State.Error, ctx.With(gtx)); });
        }));
    }
    // While LoginBusy is set the button is shown busy. Its clicks are still read by signIn at the
    // top of Layout.
    kids.push_back(padded(24, [&](LayoutContext gtx) { return kit::CTA{&signIn, "Sign In", ctx.State.LoginBusy}.Layout(ctx.Th, gtx); }));
    kids.push_back(kit::VSpace(12));
    kids.push_back(padded(24, [&](LayoutContext gtx) {
        return ctx.Th.Label(gtx, spaced(theme::Footnote.With(theme::TextTertiary).Centered(), 19), note);
    }));
    kids.push_back(kit::VSpace(22));
    kids.push_back(padded(32, [&](LayoutContext gtx) {
        return ctx.Th.Label(gtx, theme::Caption.With(theme::TextTertiary).Centered(),
                            "By continuing you agree to our Terms of Use and Privacy Policy.");
    }));
    return column(toolkit::Alignment::Middle).Layout(gtx, kids);
}

Dimensions Login::approval(const Ctx& ctx, LayoutContext gtx) {
    const ipc::LoginState& login = ctx.State.Login;
    // Where the sign-in page really is, so a person sees where the link sends them before approving there.
    auto link = base::ParseWebLink(login.VerificationURI);
    // The host is kept only when the URI parses as a web page. Otherwise it stays empty and the
    // "Sign-in page at" row is left out.
    const std::string host = link && base::IsWebPage(*link) ? link->Host : std::string();
    std::vector<toolkit::FlexChild> kids{
        Rigid(ctx.Th.MarkLayout(56)),
        kit::VSpace(16),
        Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, theme::Title.Weighted(theme::Bold).Centered(), "Approve this computer");
        }),
        kit::VSpace(12),
        padded(24, [&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, spaced(theme::Callout.With(theme::TextSecondary).Centered(), 21),
                                "Your browser is asking you to confirm a code. Check it matches the one below before "
                                "you approve.");
        }),
    };
    if (!host.empty()) {
        kids.push_back(kit::VSpace(10));
        // The references to ctx and host are still valid because kids is laid out before approval
        // returns.
        kids.push_back(padded(24, [&ctx, &host](LayoutContext gtx) {
            // With no minimum width, the two labels keep their natural width and the column
            // centres them as one line.
            gtx.Constraints.Min.X = 0;
            return row().Layout(gtx, {
                Rigid([&](LayoutContext gtx) {
                    return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextTertiary).Lines(1), "Sign-in page at ");
                }),
                Rigid([&](LayoutContext gtx) {
                    return ctx.Th.Label(gtx, theme::FootnoteStrong.With(theme::TextPrimary), host);
                }),
            });
        }));
    }
    kids.push_back(kit::VSpace(16));
    kids.push_back(padded(24, [&](LayoutContext gtx) { return codeCard(ctx, gtx); }));
    kids.push_back(kit::VSpace(12));
    kids.push_back(natural([&](LayoutContext gtx) { return waitingRow(ctx, gtx); }));
    // The expiry line appears only when an expiry time is known. It is recomputed from ctx.Now on
    // every frame.
    if (!login.ExpiresAt.IsZero()) {
        kids.push_back(kit::VSpace(8));
        kids.push_back(Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextTertiary).Centered(),
                                expiryLabel(login.ExpiresAt, ctx.Now));
        }));
    }
    kids.push_back(kit::VSpace(16));
    kids.push_back(padded(24, [&](LayoutContext gtx) { return actions(ctx, gtx); }));
    return column(toolkit::Alignment::Middle).Layout(gtx, kids);
}

// The code to compare with the browser's, and the link that copies it.
Dimensions Login::codeCard(const Ctx& ctx, LayoutContext gtx) {
    const std::string& code = ctx.State.Login.UserCode;
    // All three checks must pass. copiedAt must be set, the frame must not be earlier than it, and
    // less than 2 s may have passed. For example, a copy at t still shows "Copied" at t + 1.9 s
    // but not at t + 2 s.
    bool showCopied = copiedAt != toolkit::FrameTime{} && ctx.Now >= copiedAt && ctx.Now - copiedAt < kCopiedFor;
    // "Copied" ends by itself: frames keep coming until it has.
    if (showCopied && gtx.Enabled()) gtx.Source->RequestFrame();
    theme::Style big{std::string(theme::MonoFamily), 30, theme::Bold, theme::TextPrimary, 5};
    // With no code yet, a row of dashes is shown. A real code is shown through printable so
    // control bytes cannot reach the label.
    std::string shown = code.empty() ? "————————" : printable(code);
    kit::Surface card{theme::Panel, theme::Border, 1, 14, {16, 12, 16, 16}, 0};
    return card.Layout(gtx, [&](LayoutContext gtx) {
        return column(toolkit::Alignment::Middle).Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                // Without a minimum width the label is measured at its natural width, which
                // clipped then compares with the card's width.
                gtx.Constraints.Min.X = 0;
                return clipped(gtx, [&](LayoutContext gtx) { return ctx.Th.Label(gtx, big.Lines(1), shown); });
            }),
            kit::VSpace(12),
            natural([&](LayoutContext gtx) {
                // Both labels use the same copy pressable, so a click registers whichever text is
                // showing.
                return showCopied ? kit::TextLink(gtx, ctx.Th, copy, "Copied", theme::Accent)
                                  : kit::TextLink(gtx, ctx.Th, copy, "Copy code", theme::TextSecondary);
            }),
        });
    });
}

Dimensions Login::waitingRow(const Ctx& ctx, LayoutContext gtx) {
    // The spinner goes round once every 1200 ms and takes the reduce-motion flag. The arc is drawn
    // busy with a reveal of 0.
    float phase = spinner.Phase(gtx, ctx.Now, 1200ms, ctx.Th.ReduceMotion);
    return row().Layout(gtx, {
        Rigid([&](LayoutContext gtx) { return kit::ConnectArc(gtx, gtx.Dp(14), theme::BorderStrong, true, 0, phase); }),
        kit::HSpace(12),
        Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextSecondary).Lines(1), "Waiting for approval…");
        }),
    });
}

// Start again, the address to type elsewhere, and cancel.
Dimensions Login::actions(const Ctx& ctx, LayoutContext gtx) {
    // Reopen is always shown, the address box only when there is a URI, and cancel comes last.
    const std::string& uri = ctx.State.Login.VerificationURI;
    std::vector<toolkit::FlexChild> kids{
        Rigid([&](LayoutContext gtx) { return kit::CTA{&reopen, "Open the page again", false}.Layout(ctx.Th, gtx); }),
    };
    if (!uri.empty()) {
        kids.push_back(kit::VSpace(8));
        kids.push_back(Rigid([&](LayoutContext gtx) {
            kit::Surface box{theme::Panel, theme::Border, 1, 14, {10, 10, 12, 12}, 0};
            return box.Layout(gtx, [&](LayoutContext gtx) {
                return column().Layout(gtx, {
                    Rigid([&](LayoutContext gtx) {
                        return ctx.Th.Label(gtx, theme::Caption.With(theme::TextTertiary), "Or visit this address on any device:");
                    }),
                    kit::VSpace(8),
                    // A link too long to read is cut after three lines; the page itself is what counts.
                    Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, theme::Mono(12).Lines(3), printable(uri)); }),
                });
            });
        }));
    }
    kids.push_back(Rigid([&](LayoutContext gtx) { return kit::TextLink(gtx, ctx.Th, cancel, "Cancel", theme::TextTertiary); }));
    return column(toolkit::Alignment::Start).Layout(gtx, kids);
}

}  // namespace korvane::gui::screen
