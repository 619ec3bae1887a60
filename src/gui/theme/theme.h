// The visual vocabulary of the desktop application: one dark palette, the text styles in two families, the
// embedded monospace faces and brand mark, and the functions every widget uses to draw text and mix colours.
#pragma once

#include "base/error.h"
#include "gui/toolkit/context.h"
#include "gui/toolkit/image.h"
#include "gui/toolkit/text.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvane::gui::theme {

using toolkit::NRGBA;

// An opaque colour from a 24-bit RGB value.
constexpr NRGBA rgb(uint32_t v) { return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255}; }

// Palette.
inline constexpr NRGBA Background = rgb(0x0B0B0C);
inline constexpr NRGBA Panel = rgb(0x121316);
inline constexpr NRGBA Raised = rgb(0x17181C);
inline constexpr NRGBA Border = rgb(0x24262B);
inline constexpr NRGBA BorderStrong = rgb(0x2F3138);
inline constexpr NRGBA TextPrimary = rgb(0xFAFAFA);
inline constexpr NRGBA TextSecondary = rgb(0x9CA0AA);
inline constexpr NRGBA TextTertiary = rgb(0x808490);
inline constexpr NRGBA Accent = rgb(0x10B981);
inline constexpr NRGBA AccentDeep = rgb(0x047857);
inline constexpr NRGBA Warning = rgb(0xF59E0B);
inline constexpr NRGBA Danger = rgb(0xEF4444);
inline constexpr NRGBA DangerDeep = rgb(0xB91C1C);
inline constexpr NRGBA Gold = rgb(0xFBBF24);
inline constexpr NRGBA HeroTint = rgb(0x0F1512);
inline constexpr NRGBA Black = rgb(0x000000);
inline constexpr NRGBA White = rgb(0xFFFFFF);

inline constexpr std::string_view SansFamily =
    "System Font, SF Pro Text, Segoe UI Variable Text, Segoe UI, Inter, Cantarell, Noto Sans, DejaVu Sans, "
    "Helvetica Neue, Arial";
inline constexpr std::string_view MonoFamily = "Geist Mono, Menlo, Cascadia Mono, Consolas, DejaVu Sans Mono, Courier New";

// Weights, as offsets from normal in hundreds.
inline constexpr int Normal = 0, Medium = 100, Semibold = 200, Bold = 300;

// How a run of text looks. The methods return a copy with one thing changed.
struct Style {
    std::string Family;
    float Size = 0;        // sp
    int Weight = Normal;
    NRGBA Color = TextPrimary;
    float Tracking = 0;    // sp between characters; 0: ordinary shaping
    float LineHeight = 0;  // sp between baselines; 0: the default for the size
    toolkit::TextAlign Alignment = toolkit::TextAlign::Start;
    int MaxLines = 0;      // 0: unlimited

    Style With(NRGBA c) const { Style s = *this; s.Color = c; return s; }
    Style Weighted(int w) const { Style s = *this; s.Weight = w; return s; }
    // Also resets the line height, so the new size takes its own default.
    Style Sized(float size) const { Style s = *this; s.Size = size; s.LineHeight = 0; return s; }
    Style Lines(int n) const { Style s = *this; s.MaxLines = n; return s; }
    Style Tracked(float sp) const { Style s = *this; s.Tracking = sp; return s; }
    Style Centered() const { Style s = *this; s.Alignment = toolkit::TextAlign::Middle; return s; }
    // The toolkit's font description: the family list and the weight, upright.
    toolkit::Font Font() const { return {Family, 400 + Weight}; }
};

inline const Style Title{std::string(SansFamily), 22, Semibold, TextPrimary, -0.3f, 28};
inline const Style Headline{std::string(SansFamily), 17, Semibold, TextPrimary, -0.2f, 22};
inline const Style Body{std::string(SansFamily), 17, Normal, TextPrimary, 0, 24};
inline const Style Callout{std::string(SansFamily), 15, Normal, TextPrimary, 0, 20};
inline const Style FootnoteStrong{std::string(SansFamily), 13, Medium, TextPrimary, 0, 16};
inline const Style Footnote{std::string(SansFamily), 13, Normal, TextPrimary, 0, 18};
inline const Style Caption{std::string(SansFamily), 11, Normal, TextPrimary, 0, 14};
inline const Style Eyebrow{std::string(MonoFamily), 11, Medium, TextTertiary, 2.0f, 14};

// The monospace family at a size: normal weight, TextPrimary, default line height.
Style Mono(float size);

// from blended towards to: from itself at t ≤ 0, to itself at t ≥ 1, otherwise each channel
// from·(1−t) + to·t truncated, fully opaque.
NRGBA Tint(NRGBA from, NRGBA to, float t);
// Background fading out towards t = 1: Background at t ≤ 0, transparent at t ≥ 1, otherwise Background
// with alpha 255·(1 − t^2.2) truncated.
NRGBA Fade(float t);

class Theme {
public:
    toolkit::Shaper Shaper;
    toolkit::Image Mark;             // the brand mark, 1024 × 1024 RGBA
    // Animations rest when set. The desktop's setting may change it from another thread at any time; the
    // drawing task reads it once a frame.
    std::atomic<bool> ReduceMotion = false;

    // Lays out and paints text in the style under gtx's constraints; letter-spaced when Tracking is not 0.
    toolkit::Dimensions Label(toolkit::LayoutContext gtx, const Style& style, std::string_view text);
    // The brand mark as a square of size dp.
    toolkit::Widget MarkLayout(float sizeDp);
    // Asks the shaper to bake every style's font at this metric before the first frame.
    void Prepare(toolkit::Metric m);

private:
    toolkit::LabelStyle plain(const toolkit::LayoutContext& gtx, const Style& s) const;
    toolkit::Dimensions tracked(toolkit::LayoutContext gtx, const Style& s, std::string_view text);
};

// Builds the theme from the embedded faces and mark. Errors: "parse GeistMono-Regular: …",
// "parse GeistMono-Bold: …" (a damaged face), "decode brand mark: …".
base::Result<std::unique_ptr<Theme>> New();

}  // namespace korvane::gui::theme
