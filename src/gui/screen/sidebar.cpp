/*
 * Lays out the sidebar in two passes each frame. First it reads the clicks on the auto card, the
 * rows listed now, the retry link and the settings row, and sends the matching controller action
 * through do_. Then it draws the search field, a scrolling list and the footer. In the list, item
 * 0 is the Recommended header with the auto card, item 1 is the All locations header, and each
 * item from 2 on is a filtered country, or a single empty state when none are listed. The input
 * pass and item look up each code's pressable in the same map, so one object serves both passes.
 */
#include "gui/screen/sidebar.h"

#include "gui/icons/icons.h"
#include "gui/kit/location.h"
#include "gui/kit/status.h"

namespace korvane::gui::screen {

using toolkit::LayoutContext;
using toolkit::Rigid;

namespace {

// A section header above the cards of the list, 8 dp in from the left.
toolkit::FlexChild header(theme::Theme& th, std::string_view text) {
    return Rigid([&th, text](LayoutContext gtx) {
        return toolkit::Inset{0, 0, 8, 0}.Layout(gtx, [&](LayoutContext gtx) { return kit::SectionHeader(gtx, th, text); });
    });
}

// Space on the right of the sidebar's parts; the list itself runs to the edge, where its thumb sits.
constexpr toolkit::Inset kRight{0, 0, 0, 12};

}  // namespace

std::unique_ptr<Sidebar> NewSidebar() {
    auto s = std::make_unique<Sidebar>();
    // A Sidebar built any other way leaves Search null, and Layout dereferences it.
    s->Search = kit::NewSearchField("Search country or city");
    s->Search->Height = 38;
    s->Search->Radius = 10;
    return s;
}

std::string_view emptyMessage(const app::State& s) {
    if (!s.LocationsError.empty()) return s.LocationsError;
    // A catalogue that is non-empty while nothing is listed can only mean the search matched
    // nothing. Loading is therefore reported only when the catalogue is empty.
    if (!s.Locations.empty()) return "No countries match your search.";
    if (s.LocationsLoading) return "Loading locations…";
    return "No locations available right now.";
}

kit::Pressable& Sidebar::row(const std::string& code) {
    // Entries are made on first lookup and never erased. Because std::map keeps references stable
    // as codes are added, the pointer that item stores in a tile stays valid.
    auto it = rows.find(code);
    if (it == rows.end()) it = rows.try_emplace(code).first;
    return it->second;
}

Dimensions Sidebar::Layout(const Ctx& ctx) {
    const app::State& s = ctx.State;
    // The result refers into the filter's cache and is used throughout this frame.
    const std::vector<size_t>& shown = filter(s.Locations);

    // Input first: only the rows listed now are examined.
    LayoutContext in = ctx.Gtx;
    if (auto_.Clicked(in)) do_(ctx, [](app::Controller& c, const base::Context& bg) { c.SetAuto(bg); });
    for (size_t i : shown) {
        const std::string& code = s.Locations[i].Code;
        // code refers into the snapshot, so the lambda copies it before the action runs later on a
        // task.
        if (row(code).Clicked(in)) {
            do_(ctx, [code](app::Controller& c, const base::Context& bg) { c.Select(bg, code); });
        }
    }
    if (retry.Clicked(in)) do_(ctx, [](app::Controller& c, const base::Context& bg) { c.LoadLocations(bg, true); });
    // Opening settings is handled by the shell through ctx, not by the controller.
    if (settings.Clicked(in)) ctx.OpenSettings();

    LayoutContext gtx = ctx.Gtx;
    kit::Fill(gtx, theme::Background);
    // The count is the two headers plus the countries, or one empty state in their place; 4
    // countries give 6 items and none give 3.
    int count = shown.empty() ? 3 : int(shown.size()) + 2;
    return toolkit::Inset{14, 12, 12, 0}.Layout(gtx, [&](LayoutContext gtx) {
        return column().Layout(gtx, {
            Rigid([&](LayoutContext gtx) {
                return kRight.Layout(gtx, [&](LayoutContext gtx) { return Search->Layout(gtx, ctx.Th); });
            }),
            kit::VSpace(12),
            toolkit::Flexed(1, [&](LayoutContext gtx) {
                return list.Layout(gtx, count, [&](LayoutContext gtx, int i) {
                    return kRight.Layout(gtx, [&](LayoutContext gtx) { return item(ctx, gtx, i, shown); });
                });
            }),
            Rigid([&](LayoutContext gtx) { return kRight.Layout(gtx, [&](LayoutContext gtx) { return footer(ctx, gtx); }); }),
        });
    });
}

Dimensions Sidebar::item(const Ctx& ctx, LayoutContext gtx, int index, const std::vector<size_t>& shown) {
    theme::Theme& th = ctx.Th;
    if (index == 0) {
        return column().Layout(gtx, {
            header(th, "Recommended"),
            kit::VSpace(8),
            Rigid([&](LayoutContext gtx) { return autoCard(ctx, gtx); }),
            kit::VSpace(18),
        });
    }
    if (index == 1) return column().Layout(gtx, {header(th, "All locations"), kit::VSpace(8)});
    if (shown.empty()) return emptyState(ctx, gtx);
    // Items from index 2 on map to shown, so index 4 lists the country at shown[2].
    const app::Country& c = ctx.State.Locations[shown[size_t(index - 2)]];
    kit::LocationTile t;
    t.Press = &row(c.Code);
    t.Code = c.Code;
    t.Title = c.Name;
    t.FlagWidth = 26;
    // A country is highlighted only in manual mode, and the auto card only in auto mode, so at
    // most one tile is highlighted.
    t.Selected = !ctx.State.AutoMode && ctx.State.Selected == c.Code;
    return toolkit::Inset{0, 2, 0, 0}.Layout(gtx, [&](LayoutContext gtx) { return t.Layout(th, gtx); });
}

Dimensions Sidebar::autoCard(const Ctx& ctx, LayoutContext gtx) {
    const app::State& s = ctx.State;
    kit::LocationTile t;
    t.Press = &auto_;
    t.Icon = icons::VerifiedUser;
    t.IconTint = theme::Accent;
    t.Title = "Fastest · Auto";
    t.Subtitle = "Recommended default";
    t.FlagWidth = 26;
    t.Selected = s.AutoMode;
    // While connected in auto mode, the card shows the country actually in use, with its flag and
    // an accent subtitle. When EffectiveCountry reports no country, the default subtitle stays.
    if (s.AutoMode && s.Connected()) {
        if (auto [country, ok] = s.EffectiveCountry(); ok) {
            t.Code = country.Code;
            t.Subtitle = country.Name;
            t.SubtitleTint = theme::Accent;
        }
    }
    return t.Layout(ctx.Th, gtx);
}

Dimensions Sidebar::emptyState(const Ctx& ctx, LayoutContext gtx) {
    bool failed = !ctx.State.LocationsError.empty();
    kit::Surface box{theme::Panel, theme::Border, 1, 14, {24, 24, 16, 16}, 0};
    return box.Layout(gtx, [&](LayoutContext gtx) {
        std::vector<toolkit::FlexChild> kids;
        kids.push_back(Rigid([&](LayoutContext gtx) {
            return ctx.Th.Label(gtx, theme::Footnote.With(theme::TextSecondary).Centered(), emptyMessage(ctx.State));
        }));
        if (failed) {
            kids.push_back(kit::VSpace(8));
            kids.push_back(Rigid([&](LayoutContext gtx) {
                // Clearing the minimum width lets the link take its own width, so the Middle
                // alignment centres it instead of stretching it.
                gtx.Constraints.Min.X = 0;
                return kit::TextLink(gtx, ctx.Th, retry, "Try Again", theme::TextPrimary);
            }));
        }
        return column(toolkit::Alignment::Middle).Layout(gtx, kids);
    });
}

Dimensions Sidebar::footer(const Ctx& ctx, LayoutContext gtx) {
    // When an update is available, the row shows "Update" and a gold icon.
    bool update = ctx.State.HasUpdate();
    return column().Layout(gtx, {
        Rigid([](LayoutContext gtx) { return kit::Hairline(gtx, true, gtx.Constraints.Max.X, theme::Border); }),
        kit::VSpace(8),
        Rigid([&](LayoutContext gtx) {
            kit::Row r;
            r.Press = &settings;
            r.Icon = icons::Gear;
            r.Title = "Settings";
            r.Chevron = true;
            r.Value = update ? "Update" : "";
            r.IconTint = update ? theme::Gold : theme::TextSecondary;
            return kit::Surface{theme::Panel, theme::Border, 1, 14, {}, 0}.Layout(gtx, [&](LayoutContext gtx) {
                return r.Layout(ctx.Th, gtx);
            });
        }),
    });
}

}  // namespace korvane::gui::screen
