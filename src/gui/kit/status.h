// Status and hero widgets: icons and icon tiles, chips and pills, the call-to-action button, the circular
// icon button, and the three layers of the big connect button (glow, shell, arc).
#pragma once

#include "gui/kit/press.h"

#include <optional>
#include <string>

namespace korvane::gui::kit {

// The icon filling size × size dp in the colour.
Dimensions Icon(LayoutContext gtx, const toolkit::VectorIcon& icon, NRGBA color, float sizeDp);
// A size dp square (Raised, Border stroke, radius 10 dp) with the icon at half the size, centred.
Dimensions IconTile(LayoutContext gtx, const toolkit::VectorIcon& icon, NRGBA tint, float sizeDp);
// A small upper-case pill tinted by the colour.
Dimensions StatusChip(LayoutContext gtx, theme::Theme& th, std::string_view text, NRGBA color);
// A pill with a dot and a text.
Dimensions StatusPill(LayoutContext gtx, theme::Theme& th, std::string_view text, NRGBA dot, NRGBA textColor);
// A label above a monospace value.
Dimensions StatChip(LayoutContext gtx, theme::Theme& th, std::string_view label, std::string_view value, NRGBA color);
// A pill with a small dot and a text.
Dimensions FeaturePill(LayoutContext gtx, theme::Theme& th, std::string_view text);

// The full-width call to action, 54 dp high; busy: no input, a Refresh glyph after the title, dimmed.
struct CTA {
    Pressable* Press = nullptr;
    std::string Title;
    bool Busy = false;
    Dimensions Layout(theme::Theme& th, LayoutContext gtx) const;
};

// A circular button with the icon at half its size.
Dimensions GlassIconButton(LayoutContext gtx, Pressable& p, const toolkit::VectorIcon& icon, float sizeDp);

// The breathing glow: a cached radial image scaled to 2r × 2r, brighter at mid-phase.
Dimensions RadialGlow(LayoutContext gtx, int radius, float phase, float intensity);
// The glow image for a level (intensity quantised to sixteenths), built once per level.
std::optional<toolkit::Image> glowArt(float level);
// The disc and its rim, blending towards HeroTint and Accent with t.
Dimensions HeroShell(LayoutContext gtx, int size, NRGBA disc, NRGBA rim, float t);
// The progress ring and, when spinning, a quarter arc in Warning turned by phase.
Dimensions ConnectArc(LayoutContext gtx, int size, NRGBA ring, bool spinning, float t, float phase);

}  // namespace korvane::gui::kit
