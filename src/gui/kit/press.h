// Pressables and the settings-style rows built on them: Pressable, TextLink, Toggle, Row, ToggleRow,
// InfoRow, Section, SectionHeader, RowDivider.
//
// Within a frame, call Clicked first and act on it, then lay the widgets out.
#pragma once

#include "gui/kit/prim.h"
#include "gui/toolkit/vector.h"
#include "gui/toolkit/widgets.h"

#include <optional>
#include <string>

namespace korvane::gui::kit {

// A clickable area with hover and press feedback.
struct Pressable {
    toolkit::Clickable Click;
    bool Disabled = false;  // no input, no cursor, no hover, no clicks

    // Processes pending input; true when a click completed (never while Disabled, though the input is
    // still consumed).
    bool Clicked(LayoutContext gtx);
    bool Hovered() const { return !Disabled && Click.Hovered(); }
    bool Pressed() const { return !Disabled && Click.Pressed(); }
    // Enabled: the widget inside the clickable (hand cursor over its rectangle). Disabled: the widget alone.
    Dimensions Layout(LayoutContext gtx, const Widget& w);
    // Pressed: color tinted 4 % towards White; hovered: color; otherwise none.
    std::optional<NRGBA> Fill(NRGBA color) const;
    // The widget with Fill(color) painted beneath it as a rounded rectangle of its size.
    Widget HoverFill(Widget w, NRGBA color, float radiusDp) const;
};

// A text-only button: Callout, one line, centred with 12 dp clear at the sides, at least 44 dp high; its
// colour is pulled a quarter towards Background while hovered.
Dimensions TextLink(LayoutContext gtx, theme::Theme& th, Pressable& p, std::string_view text, NRGBA color);

// An on/off switch, 44 × 26 dp; the thumb jumps.
struct Toggle {
    toolkit::Bool Bool;
    Dimensions Layout(LayoutContext gtx);
};

// The Footnote style at 12 sp in TextSecondary.
theme::Style rowSubtitle();

struct Row {
    Pressable* Press = nullptr;  // absent: not interactive
    toolkit::VectorIcon Icon;
    std::string Title, Subtitle, Value;
    NRGBA IconTint;              // alpha 0: TextSecondary
    bool Chevron = false;
    bool External = false;       // wins over Chevron
    bool Destructive = false;    // title and icon in Danger
    Dimensions Layout(theme::Theme& th, LayoutContext gtx) const;
};

struct ToggleRow {
    kit::Toggle* Toggle = nullptr;
    toolkit::VectorIcon Icon;
    std::string Title, Subtitle;
    Dimensions Layout(theme::Theme& th, LayoutContext gtx) const;
};

struct InfoRow {
    toolkit::VectorIcon Icon;
    std::string Title, Value;
    NRGBA Tint;  // alpha 0: TextSecondary
    Dimensions Layout(theme::Theme& th, LayoutContext gtx) const;
};

// A header above a card that holds the rows one under another (no dividers of its own).
Dimensions Section(LayoutContext gtx, theme::Theme& th, std::string_view title, const std::vector<Widget>& rows);
// The text in capitals in the Eyebrow style.
Dimensions SectionHeader(LayoutContext gtx, theme::Theme& th, std::string_view text);
// A 1 px Border line from offset dp to the right edge; the full width × 1 px.
Dimensions RowDivider(LayoutContext gtx, float offsetDp);

}  // namespace korvane::gui::kit
