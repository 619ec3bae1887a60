// Location tiles: a rounded row with a country's flag, its name, an optional second line and a mark for the
// chosen and the live location; and the flag tile on its own.
#pragma once

#include "gui/kit/press.h"

#include <string>

namespace korvane::gui::kit {

// The light outline of flags and flag placeholders: Panel tinted 10 % towards White.
inline const NRGBA PanelLift = theme::Tint(theme::Panel, theme::White, 0.1f);

struct LocationTile {
    Pressable* Press = nullptr;  // absent: not interactive
    std::string Code;            // country code of the flag
    toolkit::VectorIcon Icon;         // shown in the placeholder when Code is empty
    NRGBA IconTint;              // alpha 0: TextSecondary
    std::string Title, Subtitle;
    NRGBA SubtitleTint;          // alpha 0: TextSecondary
    bool Selected = false;
    bool Live = false;
    float FlagWidth = 26;        // dp; the height is three quarters of it
    toolkit::Inset Padding;           // dp; all zero: 8 dp (9 dp with a subtitle) top and bottom, 8 dp at the sides

    Dimensions Layout(theme::Theme& th, LayoutContext gtx) const;
};

// The flag of code at width dp (height three quarters of it, whole px), or a placeholder showing the code
// in capitals, else the icon, else nothing.
Dimensions FlagTile(LayoutContext gtx, theme::Theme& th, std::string_view code, const toolkit::VectorIcon& icon, NRGBA tint,
                    float widthDp);

}  // namespace korvane::gui::kit
