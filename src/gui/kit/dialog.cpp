/*
 * Kit widgets: a modal dialog, a scrolling list with edge fades and a thumb, and a search field.
 * Dialog::Update consumes button, scrim and Escape input and reports only the primary action.
 * Dialog::Layout draws the scrim, then records the card in a macro so a blocking hit area can be
 * placed under the card's contents. Scroll wraps List and adds fades and a thumb when content
 * overflows; Centered measures a widget first to choose between centring it and scrolling it.
 * SearchField draws an icon, the editor with its hint behind it, and a clear button while text is
 * present.
 */
#include "gui/kit/dialog.h"

#include "gui/icons/icons.h"
#include "gui/kit/status.h"
#include "gui/toolkit/input.h"

#include <cmath>

namespace korvane::gui::kit {

using theme::Tint;
using toolkit::Flex;
using toolkit::Point;

// ---------------------------------------------------------------------------------------------------------
// Dialog

bool Dialog::Update(LayoutContext gtx) {
    // A closed dialog ignores all input.
    if (!open_) return false;
    // The primary button closes the dialog and returns true. Every other way out closes it and
    // returns false, so only the return value tells the primary action apart.
    if (primary_.Clicked(gtx)) {
        open_ = false;
        return true;
    }
    // Bitwise | makes both Clicked calls run, so each consumes its pending clicks even when the
    // first one already reports true.
    if (secondary_.Clicked(gtx) | scrim_.Clicked(gtx)) open_ = false;
    if (gtx.Enabled()) {
        toolkit::KeyEvent ev;
        // Drains every queued Escape event; a press closes the dialog and other events are
        // discarded.
        while (gtx.Source->ReadKey({"Escape", toolkit::ModNone}, &ev)) {
            if (ev.Press) open_ = false;
        }
    }
    return false;
}

Dimensions Dialog::button(LayoutContext gtx, theme::Theme& th, Pressable& p, const DialogAction& a) {
    // Fill and stroke start fully transparent: DialogOutline gets only a stroke, and the filled
    // styles get no stroke.
    NRGBA fill{}, stroke{}, text = theme::TextPrimary;
    switch (a.Style) {
    case DialogAccent: fill = theme::Accent, text = theme::Black; break;
    case DialogDanger: fill = theme::DangerDeep, text = theme::White; break;
    case DialogOutline: stroke = theme::Border; break;
    case DialogSafe: fill = theme::AccentDeep, text = theme::White; break;
    }
    // Hover mixes in 10% white, but only for filled buttons; an outline button has fill alpha 0
    // and stays unchanged.
    if (p.Hovered() && fill.A != 0) fill = Tint(fill, theme::White, 0.1f);
    return p.Layout(gtx, [&](LayoutContext gtx) {
        // Buttons are a fixed 48 dp tall and take the full width offered.
        gtx.Constraints.Min.Y = gtx.Constraints.Max.Y = gtx.Dp(48);
        gtx.Constraints.Min.X = gtx.Constraints.Max.X;
        return Surface{fill, stroke, 1, 14, {}, 0}.Layout(gtx, [&](LayoutContext gtx) {
            return toolkit::Align(toolkit::Direction::Center, gtx, [&](LayoutContext gtx) {
                return th.Label(gtx, theme::Body.Weighted(theme::Semibold).With(text).Lines(1), a.Title);
            });
        });
    });
}

Dimensions Dialog::Layout(LayoutContext gtx, theme::Theme& th) {
    toolkit::Point max = gtx.Constraints.Max;
    // When closed, it claims the whole area but emits nothing.
    if (!open_) return {max, 0};
    // The scrim covers the whole area, and a click on it outside the card counts as dismissal in
    // Update.
    scrim_.Layout(gtx, [](LayoutContext gtx) { return Veil(gtx, 0.45f); });
    toolkit::Align(toolkit::Direction::Center, gtx.Exact(max), [&](LayoutContext gtx) {
        // The card is 340 dp wide, or narrower when the space is.
        int w = std::min(gtx.Dp(340), max.X);
        gtx.Constraints = {{w, 0}, {w, max.Y}};
        // The card is recorded so its size is known before the blocking area is added, then
        // replayed after it.
        toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
        Dimensions d = Surface{theme::Panel, theme::Border, 1, 24, {24, 18, 22, 22}, 0}.Layout(gtx, [&](LayoutContext gtx) {
            std::vector<toolkit::FlexChild> kids;
            // A zero-alpha IconTint falls back to the accent colour.
            NRGBA tint = IconTint.A == 0 ? theme::Accent : IconTint;
            if (!Icon.Empty()) {
                kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return kit::Icon(gtx, Icon, tint, 34); }));
                kids.push_back(VSpace(10));
            }
            kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return th.Label(gtx, theme::Headline.Centered(), Title); }));
            kids.push_back(VSpace(10));
            kids.push_back(toolkit::Rigid([&](LayoutContext gtx) {
                return th.Label(gtx, theme::Callout.With(theme::TextSecondary).Centered(), Message);
            }));
            kids.push_back(VSpace(20));
            kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return button(gtx, th, primary_, Primary); }));
            // The second button appears only when it has a title.
            if (!Second.Title.empty()) {
                kids.push_back(VSpace(8));
                kids.push_back(toolkit::Rigid([&](LayoutContext gtx) { return button(gtx, th, secondary_, Second); }));
            }
            gtx.Constraints.Min.X = 0;
            return Flex{toolkit::Axis::Vertical, toolkit::Spacing::End, toolkit::Alignment::Middle}.Layout(gtx, kids);
        });
        toolkit::CallOp call = m.Stop();
        // The card takes the clicks that land on it, above the scrim and below its buttons.
        gtx.Ops->AddHit({{0, 0}, {float(d.Size.X), float(d.Size.Y)}}, 0, toolkit::HitKind::Block, toolkit::Cursor::Default);
        call.Add(*gtx.Ops);
        return d;
    });
    // Reports the full max size whatever the card measured, so the dialog fills its slot.
    return {max, 0};
}

// ---------------------------------------------------------------------------------------------------------
// Scroll

void EdgeFade(LayoutContext gtx, int width, int height, bool top) {
    // The fade spans a third of the view, capped at 28 dp, drawn as 12 strips of equal height. At
    // 300 px tall and scale 1: c = 28 and band = 2, so 24 px are shaded.
    int c = std::min(height / 3, gtx.Dp(28));
    // Views under 3 px tall get no fade.
    if (c < 1) return;
    int band = std::max(1, c / 12);
    for (int i = 0; i < 12; i++) {
        int y = top ? i * band : height - (i + 1) * band;
        toolkit::Offset off(*gtx.Ops, Point{0, y});
        FillRect(gtx, width, band, theme::Fade((float(i) + 0.5f) / 12));
    }
}

Dimensions Scroll::Layout(LayoutContext gtx, int count, const Element& element) {
    Dimensions d = List.Layout(gtx, count, element);
    int V = d.Size.Y, L = List.Pos.Length, W = d.Size.X;
    // Overflow needs content longer than the view, a non-zero view height and at least one item.
    Overflowed = V < L && V > 0 && count > 0;
    if (!Overflowed) return d;
    // The top fade shows once scrolled off the start, and the bottom fade while more content
    // follows.
    if (List.Pos.First > 0 || List.Pos.Offset > 0) EdgeFade(gtx, W, V, true);
    if (List.Pos.BeforeEnd) EdgeFade(gtx, W, V, false);
    // Estimates the scroll position as the average item length times First, plus Offset, over the
    // scrollable range L − V. For L = 1000, V = 400, count = 10, First = 3, Offset = 20: (100·3 +
    // 20) / 600 ≈ 0.533.
    float f = L - V > 0 ? (float(L) / float(count) * float(List.Pos.First) + float(List.Pos.Offset)) / float(L - V) : 0;
    f = std::clamp(f, 0.0f, 1.0f);
    int tw = gtx.Dp(4);
    // The thumb length is V²/L, at least 28 dp and at most V; int64 keeps V·V from overflowing.
    // With V = 400 and L = 1000 it is 160, placed 0.533·240 ≈ 128 px down.
    int len = std::min(V, std::max(gtx.Dp(28), int(int64_t(V) * V / L)));
    toolkit::Offset off(*gtx.Ops, Point{W - tw - gtx.Dp(3), int(f * float(V - len))});
    toolkit::ClipShape s = RRect(gtx, tw, len, 4);
    toolkit::FillRRect(*gtx.Ops, s.rect, s.radius, theme::BorderStrong);
    return d;
}

Dimensions Scroll::Centered(LayoutContext gtx, const Widget& w) {
    LayoutContext mg = gtx;
    // The height bound is effectively unlimited, so the measurement gives the widget's natural
    // height.
    mg.Constraints = {{0, 0}, {gtx.Constraints.Max.X, 1 << 20}};
    Dimensions measured;
    {
        toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);  // measuring only
        // The widget is measured with a disabled context, and the ops it records are thrown away.
        measured = w(mg.Disabled());
        (void)m.Stop();
    }
    // A widget taller than the space becomes a one-item list aligned to the top. Otherwise it is
    // centred, and Overflowed is cleared because Layout, which normally sets it, does not run.
    if (measured.Size.Y > gtx.Constraints.Max.Y) {
        return Layout(gtx, 1, [&](LayoutContext gtx, int) { return toolkit::Align(toolkit::Direction::N, gtx, w); });
    }
    Overflowed = false;
    return toolkit::Align(toolkit::Direction::Center, gtx, w);
}

// ---------------------------------------------------------------------------------------------------------
// SearchField

std::unique_ptr<SearchField> NewSearchField(std::string hint) {
    auto s = std::make_unique<SearchField>();
    s->Hint = std::move(hint);
    s->Editor.Submit = true;
    s->Editor.LineHeightScale = 1;
    return s;
}

Dimensions SearchField::Layout(LayoutContext gtx, theme::Theme& th) {
    // Clear is handled before drawing, so the editor lays out already empty in the same frame.
    if (Clear.Clicked(gtx)) Editor.SetText("");
    int h = gtx.Dp(Height);
    // Height is fixed from Height in dp.
    gtx.Constraints.Min.Y = gtx.Constraints.Max.Y = h;
    NRGBA stroke = Editor.Focused() ? theme::BorderStrong : theme::Border;
    return Surface{theme::Panel, stroke, 1, Radius, {0, 0, 12, 12}, 0}.Layout(gtx, [&](LayoutContext gtx) {
        std::vector<toolkit::FlexChild> kids;
        kids.push_back(toolkit::Rigid([](LayoutContext gtx) { return Icon(gtx, icons::Search, theme::TextTertiary, 18); }));
        kids.push_back(HSpace(10));
        kids.push_back(toolkit::Flexed(1, [&](LayoutContext gtx) {
            gtx.Constraints.Min.Y = 0;
            // The editor is laid out first so its current text decides whether the hint shows. The
            // hint is drawn, then the recorded editor is replayed on top of it.
            toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);
            toolkit::LabelStyle ls;
            ls.Font = theme::Callout.Font();
            ls.Size = float(gtx.Sp(theme::Callout.Size));
            ls.LineHeight = float(gtx.Sp(theme::Callout.LineHeight));
            ls.Color = theme::TextPrimary;
            // The extra colour is the accent at alpha 0x66.
            Dimensions ed = Editor.Layout(gtx, th.Shaper, ls, NRGBA{theme::Accent.R, theme::Accent.G, theme::Accent.B, 0x66});
            toolkit::CallOp editor = m.Stop();
            if (Editor.Text().empty()) {
                th.Label(gtx, theme::Callout.With(theme::TextTertiary).Lines(1), Hint);
            }
            editor.Add(*gtx.Ops);
            return ed;
        }));
        // The clear button appears only while there is text to clear.
        if (!Editor.Text().empty()) {
            kids.push_back(HSpace(8));
            kids.push_back(toolkit::Rigid([&](LayoutContext gtx) {
                return Clear.Layout(gtx, [](LayoutContext gtx) { return Icon(gtx, icons::Cross, theme::TextTertiary, 16); });
            }));
        }
        return Flex{toolkit::Axis::Horizontal, toolkit::Spacing::End, toolkit::Alignment::Middle}.Layout(gtx, kids);
    });
}

}  // namespace korvane::gui::kit
