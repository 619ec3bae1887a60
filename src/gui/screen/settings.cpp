/*
 * Runs the settings page: it takes the frame's input first and then draws a top bar, an optional
 * error banner and a scrolling sheet of sections. Every entry point calls init() first, so the two
 * confirmations exist whichever entry point runs first. Clicks and the switch are held in member
 * pressables that are read in handleInput, and confirmed or tapped actions go to the controller
 * through do_. The shell calls updateDialogs and layoutDialogs on every frame of the main screen.
 * Layout covers only the page itself.
 */
#include "gui/screen/settings.h"

#include "gui/icons/icons.h"
#include "gui/kit/status.h"
#include "gui/screen/banner.h"
#include "gui/screen/settings_words.h"

namespace korvane::gui::screen {

using toolkit::LayoutContext;
using toolkit::Rigid;
using toolkit::Widget;

namespace {

// The divider between the rows of a section, starting where the rows' titles do.
Widget divider() {
    return [](LayoutContext gtx) { return kit::RowDivider(gtx, 56); };
}

// A circle with the name's first letter.
Dimensions avatar(const Ctx& ctx, LayoutContext gtx, std::string_view name, float sizeDp) {
    // s is the side of the avatar in pixels, and the letter is set at two fifths of the size in
    // dp, so a 56 dp avatar gets a 22.4 dp letter.
    int s = gtx.Dp(sizeDp);
    theme::Style letter{std::string(theme::SansFamily), sizeDp * 2 / 5, theme::Semibold, theme::TextPrimary};
    // The layers are drawn in list order: the filled circle, a 1-wide border ring over it, then
    // the letter on top.
    return kit::Stack(gtx, s, s, {
        [s](LayoutContext gtx) { return kit::Circle(gtx, s, theme::Raised); },
        [s](LayoutContext gtx) { return kit::Ring(gtx, s, theme::Border, 1); },
        [&](LayoutContext gtx) {
            // Clearing the minimum keeps the label from being forced to the full s by s box that
            // the stack passes down.
            gtx.Constraints.Min = {};
            return ctx.Th.Label(gtx, letter.Lines(1), avatarLetter(name));
        },
    });
}

}  // namespace

// Fills d with the sign-out question; init uses it for confirmSignOut.
void signOutDialog(kit::Dialog& d) {
    confirmation(d, icons::ExitToApp, theme::Danger, "Sign Out?", "You'll be disconnected and signed out of this computer.",
                 {"Sign Out", kit::DialogDanger}, {"Cancel", kit::DialogOutline});
}

// Idempotent: the ready flag makes every later call return at once, so each public entry point can
// call it without rebuilding the dialogs.
void Settings::init() {
    if (ready) return;
    ready = true;
    signOutDialog(confirmSignOut);
    confirmation(confirmUpdate, icons::SystemUpdate, theme::Gold, "Install the update?",
                 "Korvane will restart to finish installing. Any active connection will drop.",
                 {"Install and Restart", kit::DialogAccent}, {"Not Now", kit::DialogOutline});
}

// Only the scroll position is reset; the dialogs and the switch keep their state.
void Settings::Show() { scroll.List.ScrollToTop(); }

// handleInput uses this to keep the page's rows from acting, and the shell's Escape shortcut uses
// it to stay on the page while a question shows.
bool Settings::modal() const { return confirmSignOut.Showing() || confirmUpdate.Showing(); }

void Settings::ConfirmSignOut() {
    // init runs first so the dialog has its content even when it is opened before the page has
    // been laid out.
    init();
    confirmSignOut.Open();
}

void Settings::ConfirmUpdate() {
    init();
    confirmUpdate.Open();
}

// A true result from a dialog's Update starts its action. Both dialogs are checked each frame,
// independently of each other.
void Settings::updateDialogs(const Ctx& ctx) {
    init();
    if (confirmSignOut.Update(ctx.Gtx)) {
        do_(ctx, [](app::Controller& c, const base::Context& bg) { c.Logout(bg); });
    }
    if (confirmUpdate.Update(ctx.Gtx)) {
        do_(ctx, [](app::Controller& c, const base::Context& bg) { c.ApplyUpdate(bg, true); });
    }
}

// confirmUpdate is laid out after confirmSignOut, so it is drawn over it if both are open.
void Settings::layoutDialogs(theme::Theme& th, LayoutContext gtx) {
    init();
    confirmSignOut.Layout(gtx, th);
    confirmUpdate.Layout(gtx, th);
}

void Settings::updateTapped(const Ctx& ctx) {
    if (ctx.State.UpdateBusy) return;
    // The test with only RestartPending set opens the confirmation without starting an action, so
    // HasUpdate covers a pending restart as well as an available update.
    if (ctx.State.HasUpdate()) {
        ConfirmUpdate();
        return;
    }
    // With neither busy nor an update waiting, a tap asks the controller for a check.
    do_(ctx, [](app::Controller& c, const base::Context& bg) { c.CheckUpdate(bg); });
}

void Settings::handleInput(const Ctx& ctx) {
    LayoutContext gtx = ctx.Gtx;
    // The switch always mirrors the service's preference, except on the frame the user flips it.
    if (autoRec.Bool.Update(gtx)) {
        bool on = autoRec.Bool.Value;
        do_(ctx, [on](app::Controller& c, const base::Context& bg) { c.SetAutoReconnect(bg, on); });
    } else {
        autoRec.Bool.Value = ctx.State.AutoReconnect;
    }
    // Every pressable's clicks are taken each frame; while a confirmation shows none of them acts.
    bool backed = back.Clicked(gtx), located = location.Clicked(gtx), out = signOut.Clicked(gtx),
         updated = update.Clicked(gtx), dismissed = dismiss.Clicked(gtx), cleared = dismissError.Clicked(gtx);
    // Sized to match links and the four entries of settingsLinks(), so index i means the same link
    // in both.
    std::array<bool, 4> opened{};
    for (size_t i = 0; i < links.size(); i++) opened[i] = links[i].Clicked(gtx);
    // Returning here drops every click read above, so a tap under an open question is lost rather
    // than acted on later.
    if (modal()) return;
    // Only one branch acts per frame, with leaving for home taking priority. The location row
    // leaves too, because the country is chosen on the home page.
    if (backed || located) {
        ctx.GoHome();
    } else if (out) {
        // init has already run in Layout, so the dialog is opened directly.
        confirmSignOut.Open();
    } else if (updated) {
        updateTapped(ctx);
    } else if (dismissed) {
        // Ctl can be null (the shell passes Ctl.get()), so both dismissals are guarded. They call
        // the controller directly instead of going through do_.
        if (ctx.Ctl) ctx.Ctl->ClearUpdateNote();
    } else if (cleared) {
        if (ctx.Ctl) ctx.Ctl->ClearError();
    }
    // Link clicks sit outside the if/else chain, so several links, or a link and a back click, can
    // all act in the same frame.
    for (size_t i = 0; i < links.size(); i++) {
        if (!opened[i]) continue;
        // The URL is copied into the lambda by value, so the action does not depend on the loop or
        // on this frame's locals.
        std::string url = settingsLinks()[i].url;
        do_(ctx, [url](app::Controller& c, const base::Context&) { c.OpenURL(url); });
    }
}

Dimensions Settings::Layout(const Ctx& ctx) {
    init();
    // Input is handled before anything is drawn, so a toggle or dismissal shows its result on this
    // same frame.
    handleInput(ctx);
    LayoutContext gtx = ctx.Gtx;
    kit::Fill(gtx, theme::Background);
    // A height under 720 dp counts as compact and shrinks the first inset value from 12 to 4.
    bool compact = float(gtx.Constraints.Max.Y) < gtx.Metric.DpF(720);
    return toolkit::Inset{compact ? 4.0f : 12.0f, 0, 28, 28}.Layout(gtx, [&](LayoutContext gtx) {
        // The sheet is capped at 612 dp wide; a narrower area is used in full.
        int w = std::min(gtx.Constraints.Max.X, gtx.Dp(612));
        return toolkit::Align(toolkit::Direction::N, gtx, [&](LayoutContext gtx) {
            // Setting min equal to max forces the column to exactly w wide, so every child spans
            // the same width.
            gtx.Constraints = {{w, gtx.Constraints.Max.Y}, {w, gtx.Constraints.Max.Y}};
            std::vector<toolkit::FlexChild> kids{
                Rigid([&](LayoutContext gtx) {
                    return toolkit::Inset{0, 0, 0, 12}.Layout(gtx, [&](LayoutContext gtx) { return topBar(ctx, gtx); });
                }),
                kit::VSpace(16),
            };
            // A failed sign-out, update or link stays in view above the scrolling sheet until dismissed.
            if (!ctx.State.Error.empty()) {
                kids.push_back(Rigid([&](LayoutContext gtx) {
                    return toolkit::Inset{0, 12, 0, 12}.Layout(gtx, [&](LayoutContext gtx) {
                        // The banner's close button is dismissError, which handleInput turns into
                        // ClearError.
                        return errorBanner(ctx.State.Error, ctx.With(gtx), &dismissError);
                    });
                }));
            }
            // The sheet takes all the height left after the top bar, the gap and any banner.
            // scroll lays out a single element, the whole sheet.
            kids.push_back(toolkit::Flexed(1, [&](LayoutContext gtx) {
                return scroll.Layout(gtx, 1, [&](LayoutContext gtx, int) {
                    return toolkit::Inset{0, 24, 0, 12}.Layout(gtx, [&](LayoutContext gtx) { return sheet(ctx, gtx); });
                });
            }));
            return column().Layout(gtx, kids);
        });
    });
}

Dimensions Settings::topBar(const Ctx& ctx, LayoutContext gtx) {
    theme::Style title{std::string(theme::SansFamily), 24, theme::Semibold, theme::TextPrimary, -0.3f};
    return toolkit::Inset{4, 4, 0, 0}.Layout(gtx, [&](LayoutContext gtx) {
        return row().Layout(gtx, {
            Rigid([&](LayoutContext gtx) { return kit::GlassIconButton(gtx, back, icons::ArrowBack, 38); }),
            kit::HSpace(12),
            Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, title.Lines(1), "Settings"); }),
        });
    });
}

Dimensions Settings::sheet(const Ctx& ctx, LayoutContext gtx) {
    gtx.Constraints.Min.X = gtx.Constraints.Max.X;
    std::vector<toolkit::FlexChild> kids;
    // Adds a 16 dp gap before every section except the first, so there is never a leading gap.
    auto block = [&](Dimensions (Settings::*part)(const Ctx&, LayoutContext)) {
        if (!kids.empty()) kids.push_back(kit::VSpace(16));
        // part is copied into the lambda because it is block's parameter and would be gone by the
        // time column().Layout calls the child.
        kids.push_back(Rigid([this, &ctx, part](LayoutContext gtx) { return (this->*part)(ctx, gtx); }));
    };
    block(&Settings::identity);
    // The Account section is left out when accountRows is empty, which is the case for a guest or
    // when no account is signed in.
    if (!accountRows(ctx.State.Status.Account).empty()) block(&Settings::account);
    block(&Settings::vpn);
    block(&Settings::appSection);
    block(&Settings::linkRows);
    block(&Settings::session);
    // The footer is set off by a larger 24 dp gap and always comes last.
    kids.push_back(kit::VSpace(24));
    kids.push_back(Rigid([&](LayoutContext gtx) { return footer(ctx, gtx); }));
    return column().Layout(gtx, kids);
}

// Who is signed in: the avatar, the name and what kind of account it is.
Dimensions Settings::identity(const Ctx& ctx, LayoutContext gtx) {
    const auto& acct = ctx.State.Status.Account;
    std::string title = accountLabels(acct), note = accountNote(acct);
    return kit::Card().Layout(gtx, [&](LayoutContext gtx) {
        return toolkit::Inset::Uniform(16).Layout(gtx, [&](LayoutContext gtx) {
            return row().Layout(gtx, {
                Rigid([&](LayoutContext gtx) { return avatar(ctx, gtx, title, 56); }),
                kit::HSpace(16),
                toolkit::Flexed(1, [&](LayoutContext gtx) {
                    std::vector<toolkit::FlexChild> lines{
                        Rigid([&](LayoutContext gtx) { return ctx.Th.Label(gtx, theme::Headline.Lines(1), title); }),
                    };
                    if (!note.empty()) {
                        lines.push_back(kit::VSpace(3));
                        lines.push_back(Rigid([&](LayoutContext gtx) {
                            return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextSecondary), note);
                        }));
                    }
                    // A zero minimum height lets the text column size to its own lines instead of
                    // a height passed down by the row.
                    gtx.Constraints.Min.Y = 0;
                    return column().Layout(gtx, lines);
                }),
            });
        });
    });
}

Dimensions Settings::account(const Ctx& ctx, LayoutContext gtx) {
    std::vector<AccountRow> rows = accountRows(ctx.State.Status.Account);
    std::vector<Widget> ws;
    for (const AccountRow& r : rows) {
        if (!ws.empty()) ws.push_back(divider());
        // r is a reference into rows. That is valid because kit::Section runs these widgets before
        // account returns. Icon is dereferenced, so every AccountRow needs a non-null icon.
        ws.push_back([&ctx, &r](LayoutContext gtx) { return kit::InfoRow{*r.Icon, r.Title, r.Value, {}}.Layout(ctx.Th, gtx); });
    }
    return kit::Section(gtx, ctx.Th, "Account", ws);
}

// The location (chosen on the home page) and the reconnect preference.
Dimensions Settings::vpn(const Ctx& ctx, LayoutContext gtx) {
    // loc and rec are locals captured by reference. They stay valid because Section lays them out
    // before vpn returns.
    kit::Row loc;
    loc.Press = &location;
    loc.Icon = icons::Shield;
    loc.Title = locationTitle(ctx.State);
    loc.Subtitle = "Location · change it from the list on the Home screen";
    loc.Chevron = true;
    // rec draws autoRec, whose value handleInput has already synced from the snapshot or flipped
    // on this frame.
    kit::ToggleRow rec{&autoRec, icons::Autorenew, "Auto-reconnect",
                       "Bring the tunnel back on its own after a drop. With it off, a drop stops at an error."};
    return column().Layout(gtx, {
        Rigid([&](LayoutContext gtx) {
            return kit::Section(gtx, ctx.Th, "VPN", {
                [&](LayoutContext gtx) { return loc.Layout(ctx.Th, gtx); },
                divider(),
                [&](LayoutContext gtx) { return rec.Layout(ctx.Th, gtx); },
            });
        }),
        kit::VSpace(12),
        Rigid([&](LayoutContext gtx) {
            return toolkit::Inset{0, 0, 12, 12}.Layout(gtx, [&](LayoutContext gtx) {
                return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextTertiary),
                                    "Changing the location while connected reconnects through the new country.");
            });
        }),
    });
}

// The update row, and the result of the last update action while it stands.
Dimensions Settings::appSection(const Ctx& ctx, LayoutContext gtx) {
    UpdateRow u = updateRow(ctx.State);
    kit::Row r;
    r.Press = &update;
    r.Icon = icons::SystemUpdate;
    r.Title = u.Title;
    r.Subtitle = u.Subtitle;
    r.IconTint = u.IconTint;
    r.Chevron = true;
    // r is captured by reference and used before appSection returns.
    std::vector<Widget> rows{[&](LayoutContext gtx) { return r.Layout(ctx.Th, gtx); }};
    const std::string& note = ctx.State.UpdateNote;
    if (!note.empty()) {
        // A zero inset makes this divider span the full width, unlike divider(), which starts at
        // the titles.
        rows.push_back([](LayoutContext gtx) { return kit::RowDivider(gtx, 0); });
        rows.push_back([&](LayoutContext gtx) {
            return toolkit::Inset{12, 12, 14, 14}.Layout(gtx, [&](LayoutContext gtx) {
                return row().Layout(gtx, {
                    toolkit::Flexed(1, [&](LayoutContext gtx) {
                        gtx.Constraints.Min.Y = 0;
                        return ctx.Th.Label(gtx, theme::Mono(12).With(theme::TextSecondary), note);
                    }),
                    kit::HSpace(10),
                    Rigid([&](LayoutContext gtx) {
                        // Tapping the cross sets dismiss, which handleInput turns into
                        // ClearUpdateNote.
                        return dismiss.Layout(gtx, [](LayoutContext gtx) { return kit::Icon(gtx, icons::Cross, theme::TextTertiary, 14); });
                    }),
                });
            });
        });
    }
    return kit::Section(gtx, ctx.Th, "App", rows);
}

Dimensions Settings::linkRows(const Ctx& ctx, LayoutContext gtx) {
    std::vector<Widget> rows;
    const auto& table = settingsLinks();
    for (size_t i = 0; i < table.size(); i++) {
        if (i > 0) rows.push_back(divider());
        // i is captured by value so each row keeps its own index, and links[i] is in range because
        // the table and links both hold four entries. table is static, so the reference stays
        // valid.
        rows.push_back([this, &ctx, i, &table](LayoutContext gtx) {
            kit::Row r;
            r.Press = &links[i];
            r.Icon = *table[i].icon;
            r.Title = table[i].title;
            r.Subtitle = table[i].subtitle;
            r.External = true;
            return r.Layout(ctx.Th, gtx);
        });
    }
    return kit::Section(gtx, ctx.Th, "Help", rows);
}

Dimensions Settings::session(const Ctx& ctx, LayoutContext gtx) {
    kit::Row r;
    r.Press = &signOut;
    r.Icon = icons::ExitToApp;
    r.Title = "Sign Out";
    r.Subtitle = "Disconnects and clears this computer's session";
    // Tapping this row sets signOut, which opens confirmSignOut in handleInput. Nothing signs out
    // until the question is confirmed.
    r.Destructive = true;
    return kit::Section(gtx, ctx.Th, "Session", {[&](LayoutContext gtx) { return r.Layout(ctx.Th, gtx); }});
}

Dimensions Settings::footer(const Ctx& ctx, LayoutContext gtx) {
    return column(toolkit::Alignment::Middle).Layout(gtx, {
        Rigid([&](LayoutContext gtx) {
            // The first line is the service version, or "unknown"; the second is the endpoint,
            // kept to one line.
            return ctx.Th.Label(gtx, theme::Caption.With(theme::TextTertiary).Centered(), serviceVersion(ctx.State));
        }),
        kit::VSpace(4),
        Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, theme::Mono(11).With(theme::TextTertiary).Centered().Lines(1), ctx.State.Endpoint);
        }),
    });
}

}  // namespace korvane::gui::screen
