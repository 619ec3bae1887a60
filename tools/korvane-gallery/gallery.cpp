/*
 * Lays out one three-column showcase of the toolkit's widgets and states. The sidebar is a fixed
 * 272 dp wide and holds a search field and a scrolling list of every flag code. The flexible
 * middle holds the status hero, chips, buttons, typography and clipping demos, and a fixed 400 dp
 * right column holds settings rows and an open dialog. Frame must run once per frame: it resets
 * forcedUsed_ and probeTags_, which forced and probe fill while the columns lay out. forced gives
 * a widget its own input source with a fixed pointer, so hover and press looks appear without a
 * real pointer; probe marks a widget's box, and Frame turns each marked box into an entry of
 * probes_.
 */
#include "gallery.h"

#include "base/utf8.h"
#include "gui/flags/flags.h"
#include "gui/icons/icons.h"
#include "gui/toolkit/input.h"

#include <cmath>
#include <numbers>

namespace korvane::gallery {

namespace theme = gui::theme;
namespace icons = gui::icons;
using kit::HSpace;
using kit::VSpace;
using toolkit::LayoutContext;
using toolkit::Dimensions;
using toolkit::Flex;
using toolkit::Point;
using toolkit::Rigid;

namespace {

// Display names for a few flag codes; a code not listed falls back in nameOf to its uppercase
// form, e.g. "np" shows as "NP".
const std::map<std::string, std::string> kNames = {
    {"ad", "Andorra"}, {"ae", "United Arab Emirates"}, {"af", "Afghanistan"}, {"ag", "Antigua & Barbuda"},
    {"ai", "Anguilla"}, {"al", "Albania"}, {"am", "Armenia"}, {"ao", "Angola"}, {"aq", "Antarctica"},
    {"ar", "Argentina"}, {"as", "Samoa (American)"}, {"at", "Austria"}, {"au", "Australia"}, {"aw", "Aruba"},
    {"ax", "Åland Islands"}, {"az", "Azerbaijan"}, {"ci", "Côte d’Ivoire"}, {"cw", "Curaçao"},
    {"ch", "Switzerland"}, {"de", "Germany"}, {"nl", "Netherlands"}, {"se", "Sweden"}, {"us", "United States"},
};

std::string nameOf(const std::string& code) {
    auto it = kNames.find(code);
    return it != kNames.end() ? it->second : base::ToUpper(code);
}

constexpr auto Vertical = toolkit::Axis::Vertical;
// Rows default to middle alignment across their axis, columns to start alignment.
Flex row(toolkit::Alignment a = toolkit::Alignment::Middle) { return Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, a}; }
Flex column(toolkit::Alignment a = toolkit::Alignment::Start) { return Flex{Vertical, toolkit::Spacing::End, a}; }

}  // namespace

// Every demo state is set once here so the first frame already shows it: prefilled search text, a
// list starting at item 2 with an offset of 10, a disabled row, a switched-on toggle and an open
// danger dialog.
Gallery::Gallery(theme::Theme& th) : th_(th), search_(kit::NewSearchField("Search country or city")) {
    search_->Height = 38;
    search_->Radius = 10;
    search_->Editor.SetText("Swi");
    codes_ = gui::flags::Codes();
    list_.List.Pos.First = 2;
    list_.List.Pos.Offset = 10;
    disabledRow_.Disabled = true;
    on_.Bool.Value = true;
    dialog_.Icon = icons::Power;
    dialog_.IconTint = theme::Danger;
    dialog_.Title = "Disconnect VPN?";
    dialog_.Message = "Your connection will no longer be protected.";
    dialog_.Primary = {"Disconnect", kit::DialogDanger};
    dialog_.Second = {"Stay Safe", kit::DialogSafe};
    dialog_.Open();
}

// Sources are pooled by index: forcedUsed_ counts those handed out this frame, and a new one is
// allocated only when all pooled ones are taken. Holding them by unique_ptr keeps the address
// stored in gtx.Source valid while the vector grows.
LayoutContext Gallery::forced(LayoutContext gtx, kit::Pressable& p, bool pressed) {
    if (forcedUsed_ == forcedSources_.size()) forcedSources_.push_back(std::make_unique<toolkit::Source>());
    toolkit::Source& s = *forcedSources_[forcedUsed_++];
    // A region two million units across on each axis, bound to p's click tag, so the pointer at
    // (0, 0) lies inside it.
    toolkit::HitRegion everywhere{{{-1e6f, -1e6f}, {1e6f, 1e6f}}, p.Click.Tag(), toolkit::HitKind::Click, toolkit::Cursor::Hand};
    toolkit::Source::Pointer ptr;
    ptr.Pos = {0, 0};
    // With pressed true the pointer is both down and clicked; with false it only rests over the
    // region.
    ptr.Down = pressed;
    ptr.Clicked = pressed;
    s.BeginFrame({everywhere}, ptr, {});
    gtx.Source = &s;
    return gtx;
}

// Lays w out first so its size is known, then adds two markers under a fresh tag, at the local
// top-left and at the size's bottom-right corner; Frame pairs them afterwards.
Dimensions Gallery::probe(LayoutContext gtx, const std::string& name, const toolkit::Widget& w) {
    uint64_t tag = toolkit::NewTag();
    probeTags_[tag] = name;
    Dimensions d = w(gtx);
    gtx.Ops->AddMarker(tag, {0, 0});
    gtx.Ops->AddMarker(tag, {float(d.Size.X), float(d.Size.Y)});
    return d;
}

void Gallery::Frame(LayoutContext gtx) {
    forcedUsed_ = 0;
    probeTags_.clear();
    // frame_ is read before the increment, so focus is given during the second frame, not the
    // first.
    if (frame_++ == 1) search_->Focus(gtx);
    kit::Backdrop(gtx);
    // A hairline as tall as the row's maximum height, placed between the columns.
    auto vline = [](LayoutContext gtx) { return kit::Hairline(gtx, false, gtx.Constraints.Max.Y, theme::Border); };
    row(toolkit::Alignment::Start).Layout(gtx, {
        Rigid([&](LayoutContext gtx) {
            int w = gtx.Dp(272);
            // Minimum and maximum both 272 dp wide at the full height, so the sidebar takes
            // exactly that width.
            gtx.Constraints = {{w, gtx.Constraints.Max.Y}, {w, gtx.Constraints.Max.Y}};
            return sidebar(gtx);
        }),
        Rigid(vline),
        toolkit::Flexed(1, [&](LayoutContext gtx) { return middle(gtx); }),
        Rigid(vline),
        Rigid([&](LayoutContext gtx) {
            int w = gtx.Dp(400);
            gtx.Constraints = {{w, gtx.Constraints.Max.Y}, {w, gtx.Constraints.Max.Y}};
            return right(gtx);
        }),
    });
    // Where the probes landed (markers come in pairs: top-left, bottom-right).
    probes_.clear();
    // Markers are grouped by tag, and only tags that probe registered in this frame are kept.
    std::map<uint64_t, std::vector<toolkit::PointF>> seen;
    for (const toolkit::Marker& m : gtx.Ops->Markers()) {
        if (probeTags_.contains(m.Id)) seen[m.Id].push_back(m.Pos);
    }
    for (auto& [tag, pts] : seen) {
        // A tag with other than two markers is dropped; pts[0] and pts[1] keep the order probe
        // added them, top-left then bottom-right.
        if (pts.size() == 2) probes_.push_back({probeTags_[tag], {pts[0], pts[1]}});
    }
}

// ---------------------------------------------------------------------------------------------------------
// The sidebar: search, recommended, every flag in a scrolling list, the settings row.

Dimensions Gallery::sidebar(LayoutContext gtx) {
    return toolkit::Inset{14, 12, 12, 0}.Layout(gtx, [&](LayoutContext gtx) {
        return column().Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                return toolkit::Inset{0, 0, 0, 12}.Layout(gtx, [&](LayoutContext gtx) { return search_->Layout(gtx, th_); });
            }),
            VSpace(12),
            toolkit::Flexed(1, [&](LayoutContext gtx) {
                // Two extra items precede the flags: item 0 is the Recommended block and item 1
                // the All locations header, so item i shows codes_[i - 2].
                int n = int(codes_.size()) + 2;
                return list_.Layout(gtx, n, [&](LayoutContext gtx, int i) {
                    return toolkit::Inset{0, 0, 0, 12}.Layout(gtx, [&](LayoutContext gtx) -> Dimensions {
                        auto header = [&](const char* text) {
                            // The widget runs after header returns, so it copies text and holds
                            // th_ by reference.
                            return Rigid([&th = th_, text](LayoutContext gtx) {
                                return toolkit::Inset{0, 0, 8, 0}.Layout(gtx, [&](LayoutContext gtx) { return kit::SectionHeader(gtx, th, text); });
                            });
                        };
                        if (i == 0) {
                            return column().Layout(gtx, {
                                header("Recommended"),
                                VSpace(8),
                                Rigid([&](LayoutContext gtx) {
                                    kit::LocationTile t;
                                    t.Press = &autoTile_;
                                    t.Icon = icons::VerifiedUser;
                                    t.IconTint = theme::Accent;
                                    t.Title = "Fastest · Auto";
                                    t.Subtitle = "Recommended default";
                                    t.Selected = true;
                                    return t.Layout(th_, gtx);
                                }),
                                VSpace(18),
                            });
                        }
                        if (i == 1) return column().Layout(gtx, {header("All locations"), VSpace(8)});
                        const std::string& code = codes_[size_t(i - 2)];
                        // rows_ keeps one Pressable per code across frames, created on first use
                        // by operator[], so each tile keeps the same Pressable however the list
                        // scrolls.
                        kit::Pressable& p = rows_[code];
                        kit::LocationTile t;
                        t.Press = &p;
                        t.Code = code;
                        t.Title = nameOf(code);
                        // Only "al" is marked selected, and only a selected tile is wrapped in the
                        // selected-tile probe.
                        t.Selected = code == "al";
                        LayoutContext cg = gtx;
                        // Two fixed tiles get synthetic pointer states, "am" hovered and "ao"
                        // pressed; every other tile uses the frame's own input.
                        if (code == "am") cg = forced(gtx, p, false);
                        if (code == "ao") cg = forced(gtx, p, true);
                        return toolkit::Inset{0, 2, 0, 0}.Layout(cg, [&](LayoutContext gtx) {
                            if (t.Selected) return probe(gtx, "selected-tile", [&](LayoutContext gtx) { return t.Layout(th_, gtx); });
                            return t.Layout(th_, gtx);
                        });
                    });
                });
            }),
            VSpace(8),
            Rigid([&](LayoutContext gtx) {
                return toolkit::Inset{0, 0, 0, 12}.Layout(gtx, [&](LayoutContext gtx) {
                    kit::Row r;
                    r.Press = &plainRow_;
                    r.Icon = icons::Gear;
                    r.Title = "Settings";
                    r.Value = "Update";
                    r.IconTint = theme::Gold;
                    r.Chevron = true;
                    return kit::Surface{theme::Panel, theme::Border, 1, 14, {}, 0}.Layout(gtx, [&](LayoutContext gtx) {
                        return r.Layout(th_, gtx);
                    });
                });
            }),
        });
    });
}

// ---------------------------------------------------------------------------------------------------------
// The middle: brand, status, hero, chips, cards, buttons, typography.

Dimensions Gallery::hero(LayoutContext gtx) {
    // The disc is 86% of the square, e.g. a 200-pixel size gives a 172-pixel disc.
    int size = gtx.Dp(200), disc = int(float(size) * 0.86f);
    // Three animations with their own timing: the arc's phase repeats every 1.4 s, the glow's
    // every 3.2 s, and the tween moves towards 1 over 0.4 s; each is passed the theme's
    // ReduceMotion.
    float phase = spin_.Phase(gtx, gtx.Now, std::chrono::milliseconds(1400), th_.ReduceMotion);
    float glow = breathe_.Phase(gtx, gtx.Now, std::chrono::milliseconds(3200), th_.ReduceMotion);
    float t = tween_.Towards(gtx, gtx.Now, 1, std::chrono::milliseconds(400), th_.ReduceMotion);
    return kit::Stack(gtx, size, size, {
        [&](LayoutContext gtx) { return kit::RadialGlow(gtx, size / 2, glow, 1); },
        [&](LayoutContext gtx) { return kit::HeroShell(gtx, disc, theme::Panel, theme::Border, t); },
        [&](LayoutContext gtx) { return kit::ConnectArc(gtx, size - gtx.Dp(8), theme::Border, true, 0, phase); },
        [&](LayoutContext gtx) {
            // Clearing the minimum lets the centred column take its natural size instead of the
            // whole square.
            gtx.Constraints.Min = {};
            return column(toolkit::Alignment::Middle).Layout(gtx, {
                Rigid([&](LayoutContext gtx) { return kit::Icon(gtx, icons::Power, theme::Accent, 40); }),
                VSpace(8),
                Rigid([&](LayoutContext gtx) {
                    return th_.Label(gtx, theme::Mono(16).Weighted(theme::Medium).Lines(1), "01:24:07");
                }),
            });
        },
    });
}

Dimensions Gallery::middle(LayoutContext gtx) {
    auto details = [&](LayoutContext gtx) {
        return column().Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                // Three Flexed(1) chips share the row's width equally around two gaps of 10.
                auto chip = [&](const char* l, const char* v, toolkit::NRGBA c) {
                    // The widget outlives chip's call, so the labels and colour are copied and th_
                    // is reached through this.
                    return toolkit::Flexed(1, [=, this](LayoutContext gtx) { return kit::StatChip(gtx, th_, l, v, c); });
                };
                return row(toolkit::Alignment::Start).Layout(gtx, {chip("Download", "12.4 MB", theme::TextPrimary), HSpace(10),
                                                              chip("Upload", "3.1 MB", theme::TextPrimary), HSpace(10),
                                                              chip("Latency", "24 ms", theme::Accent)});
            }),
            VSpace(12),
            Rigid([&](LayoutContext gtx) {
                kit::LocationTile t;
                t.Code = "ch";
                t.Icon = icons::VerifiedUser;
                t.Title = "Switzerland";
                t.Subtitle = "Zurich · Stealth protocol";
                t.FlagWidth = 34;
                t.Padding = {10, 10, 14, 14};
                t.Live = true;
                t.Selected = true;
                return kit::Surface{theme::Panel, theme::Border, 1, 14, {}, 58}.Layout(gtx, [&](LayoutContext gtx) {
                    return t.Layout(th_, gtx);
                });
            }),
            VSpace(12),
            Rigid([&](LayoutContext gtx) {
                // The border is the panel colour tinted 35% towards the warning colour.
                kit::Surface s{theme::Panel, theme::Tint(theme::Panel, theme::Warning, 0.35f), 1, 14, toolkit::Inset::Uniform(12), 0};
                return s.Layout(gtx, [&](LayoutContext gtx) {
                    return row(toolkit::Alignment::Start).Layout(gtx, {
                        Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::Alert, theme::Warning, 18); }),
                        HSpace(10),
                        toolkit::Flexed(1, [&](LayoutContext gtx) {
                            return th_.Label(gtx, theme::Footnote.Weighted(theme::Medium),
                                             "The service stopped answering. Korvane keeps trying — check that it’s running…");
                        }),
                        HSpace(10),
                        Rigid([](LayoutContext gtx) { return kit::Icon(gtx, icons::Cross, theme::TextSecondary, 14); }),
                    });
                });
            }),
            VSpace(12),
            Rigid([&](LayoutContext gtx) {
                return row().Layout(gtx, {
                    Rigid([&](LayoutContext gtx) { return kit::StatusChip(gtx, th_, "connected", theme::Accent); }), HSpace(8),
                    Rigid([&](LayoutContext gtx) { return kit::StatusChip(gtx, th_, "warning", theme::Warning); }), HSpace(8),
                    Rigid([&](LayoutContext gtx) { return kit::StatusChip(gtx, th_, "error", theme::Danger); }), HSpace(8),
                    Rigid([&](LayoutContext gtx) {
                        // The same chip drawn at 0.8 scale, to show a scaled widget beside the
                        // others.
                        return kit::Scaled(gtx, [&](LayoutContext gtx) { return kit::StatusChip(gtx, th_, "scaled 0.8", theme::Gold); }, 0.8f);
                    }),
                });
            }),
            VSpace(12),
            Rigid([&](LayoutContext gtx) {
                return kit::Wrap(gtx, 8, 8, {
                    [&](LayoutContext gtx) { return kit::FeaturePill(gtx, th_, "Gets through firewalls"); },
                    [&](LayoutContext gtx) { return kit::FeaturePill(gtx, th_, "Stealth protocol"); },
                    [&](LayoutContext gtx) { return kit::FeaturePill(gtx, th_, "No logs, ever"); },
                });
            }),
        });
    };
    auto heroColumn = [&](LayoutContext gtx) {
        // Dropping the minimum width keeps the hero column as narrow as its content, leaving the
        // rest of the row to the details.
        gtx.Constraints.Min.X = 0;
        return column(toolkit::Alignment::Middle).Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                return th_.Label(gtx, theme::Eyebrow.Sized(13).Weighted(theme::Medium).Tracked(2).With(theme::TextTertiary)
                                         .Lines(1), "STATUS");
            }),
            VSpace(6),
            Rigid([&](LayoutContext gtx) {
                theme::Style h{std::string(theme::SansFamily), 34, theme::Semibold, theme::Accent, -0.5f, 0, {}, 1};
                return th_.Label(gtx, h, "Connected");
            }),
            VSpace(14),
            Rigid([&](LayoutContext gtx) { return hero(gtx); }),
            VSpace(14),
            Rigid([&](LayoutContext gtx) { return kit::StatusPill(gtx, th_, "Protected · Switzerland", theme::Accent, theme::TextPrimary); }),
        });
    };
    auto topBar = [&](LayoutContext gtx) {
        return row().Layout(gtx, {
            Rigid(th_.MarkLayout(32)),
            HSpace(12),
            Rigid([&](LayoutContext gtx) {
                theme::Style s{std::string(theme::SansFamily), 24, theme::Semibold, theme::TextPrimary, -0.3f, 0, {}, 1};
                // Probed as title-text so its laid-out box shows up in probes_.
                return probe(gtx, "title-text", [&](LayoutContext gtx) { return th_.Label(gtx, s, "Korvane"); });
            }),
            toolkit::Flexed(1, [](LayoutContext gtx) { return Dimensions{gtx.Constraints.Min, 0}; }),
            Rigid([&](LayoutContext gtx) { return kit::GlassIconButton(forced(gtx, glassHover_, false), glassHover_, icons::Lock, 38); }),
            HSpace(10),
            Rigid([&](LayoutContext gtx) { return kit::GlassIconButton(gtx, glass_, icons::Person, 38); }),
        });
    };
    auto ctas = [&](LayoutContext gtx) {
        auto cta = [&](kit::Pressable* p, const char* title, bool busy, bool hover) {
            // Each call to forced hands out its own pooled source, so the hovered button's pointer
            // does not reach the other two.
            return toolkit::Flexed(1, [=, this](LayoutContext gtx) {
                kit::CTA c{p, title, busy};
                // Stretched to its whole flex share, so the three buttons are the same width.
                gtx.Constraints.Min.X = gtx.Constraints.Max.X;
                return c.Layout(th_, hover ? forced(gtx, *p, false) : gtx);
            });
        };
        return row().Layout(gtx, {cta(&cta_, "Sign In", false, false), HSpace(10), cta(&ctaHover_, "Sign In", false, true),
                                  HSpace(10), cta(&ctaBusy_, "Signing In", true, false)});
    };
    return toolkit::Inset{12, 16, 28, 28}.Layout(gtx, [&](LayoutContext gtx) {
        return column().Layout(gtx, {
            Rigid(topBar),
            VSpace(18),
            Rigid([&](LayoutContext gtx) {
                // The hero column takes its natural width; the details get everything left after
                // the 24 gap.
                return row(toolkit::Alignment::Start).Layout(gtx, {Rigid(heroColumn), HSpace(24), toolkit::Flexed(1, details)});
            }),
            VSpace(20),
            Rigid(ctas),
            VSpace(20),
            toolkit::Flexed(1, [&](LayoutContext gtx) { return typography(gtx); }),
        });
    });
}

Dimensions Gallery::typography(LayoutContext gtx) {
    auto line = [&](const theme::Style& s, const char* text) {
        // The style and text are copied into the widget and th_ is held by reference, because the
        // widget runs after line returns.
        return Rigid([&th = th_, s, text](LayoutContext gtx) { return th.Label(gtx, s.Lines(1), text); });
    };
    auto samples = [&](LayoutContext gtx) {
        return column().Layout(gtx, {
            line(theme::Title, "Title — Åland, Curaçao"), line(theme::Headline, "Headline · Côte d’Ivoire"),
            line(theme::Body, "Body: Stealth protocol ↑ ↓"), line(theme::Callout, "Callout: Ελλάδα, Україна, Việt Nam"),
            line(theme::FootnoteStrong, "FootnoteStrong ● 12 ms"), line(theme::Footnote.With(theme::TextSecondary), "Footnote, secondary"),
            line(theme::Caption.With(theme::TextTertiary), "Caption, tertiary"), line(theme::Eyebrow, "EYEBROW TRACKED"),
            line(theme::Mono(14), "Mono 0123456789"),
        });
    };
    auto swatches = [&](LayoutContext gtx) {
        const toolkit::VectorIcon* all[] = {&icons::Power, &icons::Shield, &icons::Lock, &icons::Check, &icons::Search,
                                        &icons::Gear, &icons::Person, &icons::Cross, &icons::ChevronRight, &icons::Alert,
                                        &icons::ArrowBack, &icons::OpenInNew, &icons::Refresh, &icons::VerifiedUser,
                                        &icons::Autorenew, &icons::ExitToApp, &icons::SystemUpdate, &icons::Info, &icons::Help};
        std::vector<toolkit::Widget> glyphs;
        for (const toolkit::VectorIcon* ic : all) {
            // Each glyph copies its own icon pointer, so the widgets stay valid after the loop and
            // the array end.
            glyphs.push_back([ic](LayoutContext gtx) { return kit::Icon(gtx, *ic, theme::TextSecondary, 18); });
        }
        return column().Layout(gtx, {
            Rigid([&](LayoutContext gtx) { return kit::Wrap(gtx, 10, 10, glyphs); }),
            VSpace(14),
            Rigid([&](LayoutContext gtx) {
                // Beside ordinary codes the row passes a three-letter code, an empty code with an
                // icon, and a 20 size, to show how FlagTile handles each.
                return row().Layout(gtx, {
                    Rigid([&](LayoutContext gtx) {
                        return probe(gtx, "flag-de", [&](LayoutContext gtx) {
                            return kit::FlagTile(gtx, th_, "de", {}, {}, 40);
                        });
                    }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) { return kit::FlagTile(gtx, th_, "gb", {}, {}, 40); }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) { return kit::FlagTile(gtx, th_, "np", {}, {}, 40); }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) { return kit::FlagTile(gtx, th_, "deu", {}, {}, 40); }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) { return kit::FlagTile(gtx, th_, "", icons::VerifiedUser, theme::Accent, 40); }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) { return kit::FlagTile(gtx, th_, "se", {}, {}, 20); }),
                    HSpace(10),
                    Rigid([](LayoutContext gtx) { return kit::Tick(gtx); }),
                });
            }),
            VSpace(14),
            Rigid([&](LayoutContext gtx) {
                int s = gtx.Dp(48);
                // A plain s by s square in the danger colour, used as the content to clip.
                auto red = [s](LayoutContext gtx) { return kit::FillRect(gtx, s, s, theme::Danger); };
                return row().Layout(gtx, {
                    Rigid([&](LayoutContext gtx) {
                        // Content that fills its box, cut by the container's rounded corners.
                        return probe(gtx, "clip-demo", [&](LayoutContext gtx) {
                            // The Surface is given exactly s by s, so the red square fills it and
                            // only its rounded corners are cut.
                            return kit::Surface{{}, {}, 0, 16, {}, 0}.Layout(kit::sized(gtx, s, s), red);
                        });
                    }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) {
                        // c stays in scope until the lambda returns, so its ellipse over the s by
                        // s box applies while the 64-wide flag is drawn.
                        toolkit::Clip c(*gtx.Ops, toolkit::ClipShape::Ellipse({{0, 0}, {float(s), float(s)}}));
                        return kit::FlagTile(gtx, th_, "br", {}, {}, 64);
                    }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) {
                        // A triangle with its apex at the top centre and its base along the
                        // bottom: (0, s), (s/2, 0), (s, s).
                        toolkit::PointF tri[] = {{0, float(s)}, {float(s) / 2, 0}, {float(s), float(s)}};
                        toolkit::Clip c(*gtx.Ops, toolkit::ClipShape::Path(tri));
                        kit::FillRect(gtx, s, s, theme::Accent);
                        // FillRect's result is not used; the reported size is set to s by s.
                        return Dimensions{{s, s}, 0};
                    }),
                    HSpace(10),
                    Rigid([&](LayoutContext gtx) {
                        // A four-point zigzag kept a few units inside the edges; stroked 6 dp
                        // wide, it becomes the clip for the flag.
                        toolkit::PointF zig[] = {{4, float(s) - 4}, {float(s) / 3, 8}, {2 * float(s) / 3, float(s) - 8}, {float(s) - 4, 4}};
                        toolkit::Clip c(*gtx.Ops, toolkit::ClipShape::Stroke(zig, float(gtx.Dp(6)), false));
                        return kit::FlagTile(gtx, th_, "us", {}, {}, 64);
                    }),
                });
            }),
        });
    };
    // The samples take their natural width; the swatches get the rest after the 28 gap.
    return row(toolkit::Alignment::Start).Layout(gtx, {Rigid(samples), HSpace(28), toolkit::Flexed(1, swatches)});
}

// ---------------------------------------------------------------------------------------------------------
// The right column: settings sections, links, an open dialog.

Dimensions Gallery::right(LayoutContext gtx) {
    auto rowOf = [&](kit::Pressable* p, const toolkit::VectorIcon& icon, const char* title, const char* sub, const char* value,
                     bool chevron, bool external, bool danger, int force) -> toolkit::Widget {
        // Copies every argument except the icon, which is held by reference. force 0 keeps real
        // input, 1 forces a hover and 2 a press; with a null p nothing is forced.
        return [=, this, &icon](LayoutContext gtx) {
            kit::Row r;
            r.Press = p;
            r.Icon = icon;
            r.Title = title;
            r.Subtitle = sub;
            r.Value = value;
            r.Chevron = chevron;
            r.External = external;
            r.Destructive = danger;
            if (force > 0 && p) gtx = forced(gtx, *p, force == 2);
            return r.Layout(th_, gtx);
        };
    };
    auto divider = [](LayoutContext gtx) { return kit::RowDivider(gtx, 56); };
    return toolkit::Inset{16, 16, 20, 20}.Layout(gtx, [&](LayoutContext gtx) {
        // Children are made to fill the full inner width of the column.
        gtx.Constraints.Min.X = gtx.Constraints.Max.X;
        return column().Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                return kit::Section(gtx, th_, "Account", {
                    rowOf(&hoverRow_, icons::Person, "Signed in", "alex@example.com", "Pro", true, false, false, 1), divider,
                    rowOf(&pressRow_, icons::Help, "Help centre", "", "", true, true, false, 2), divider,
                    rowOf(&extRow_, icons::ExitToApp, "Sign out", "", "", false, false, true, 0), divider,
                    rowOf(&disabledRow_, icons::SystemUpdate, "Check for updates", "Disabled while busy", "", true, false, false, 1),
                });
            }),
            VSpace(14),
            Rigid([&](LayoutContext gtx) {
                return kit::Section(gtx, th_, "VPN", {
                    [&](LayoutContext gtx) {
                        // A toggle bound to on_, which the constructor switched on; the
                        // kill-switch row below is bound to off_.
                        return kit::ToggleRow{&on_, icons::Autorenew, "Reconnect automatically",
                                              "Bring the tunnel back after a network change or sleep"}.Layout(th_, gtx);
                    },
                    divider,
                    [&](LayoutContext gtx) { return kit::ToggleRow{&off_, icons::Shield, "Kill switch", ""}.Layout(th_, gtx); },
                    divider,
                    [&](LayoutContext gtx) { return kit::InfoRow{icons::Info, "Protocol", "Stealth (HTTPS)", theme::Accent}.Layout(th_, gtx); },
                });
            }),
            VSpace(6),
            Rigid([&](LayoutContext gtx) {
                return row().Layout(gtx, {
                    Rigid([&](LayoutContext gtx) { return kit::TextLink(gtx, th_, link_, "Try Again", theme::TextPrimary); }),
                    Rigid([&](LayoutContext gtx) {
                        // The second link is drawn with a forced hover, beside an ordinary one.
                        return kit::TextLink(forced(gtx, linkHover_, false), th_, linkHover_, "Hovered link", theme::Accent);
                    }),
                });
            }),
            toolkit::Flexed(1, [&](LayoutContext gtx) { return dialogBox(gtx); }),
        });
    });
}

Dimensions Gallery::dialogBox(LayoutContext gtx) {
    // The dialog covers what it is given: here a framed area standing in for the window.
    Point max = gtx.Constraints.Max;
    // The framed area is made exactly the size of the remaining space.
    return kit::Surface{theme::Background, theme::Border, 1, 14, {}, 0}.Layout(gtx.Exact(max), [&](LayoutContext gtx) {
        // The label's size is discarded; it is laid out first, and the dialog's dimensions are
        // what this surface returns.
        toolkit::Inset::Uniform(16).Layout(gtx, [&](LayoutContext gtx) {
            return th_.Label(gtx, theme::Callout.With(theme::TextSecondary), "Content beneath an open dialog: the scrim covers it.");
        });
        // Update is called before Layout in every frame.
        dialog_.Update(gtx);
        return dialog_.Layout(gtx, th_);
    });
}

}  // namespace korvane::gallery
