/*
 * Builds the application's theme from assets embedded in the program and provides the text and
 * colour helpers drawn on it. New registers two embedded Geist Mono faces with the shaper and
 * decodes the brand mark, failing at the first asset that is absent or damaged. Label either
 * passes a style straight to the toolkit or, when the style has tracking, lays each code point out
 * separately. Prepare bakes the fonts of the common styles ahead of the first frame.
 */
#include "gui/theme/theme.h"

#include "base/utf8.h"

#include "gui/toolkit/embedded.h"
#include "gui/toolkit/ops.h"

#include <cmath>

namespace korvane::gui::theme {

std::span<const toolkit::EmbeddedFile> assets();  // generated from assets/

Style Mono(float size) { return Style{std::string(MonoFamily), size, Normal, TextPrimary, 0, 0}; }

NRGBA Tint(NRGBA from, NRGBA to, float t) {
    if (t <= 0) return from;
    if (t >= 1) return to;
    // The float result is truncated by the cast, so for from 10, to 110 and t 0.5 the channel is
    // 60. Only blended colours are forced opaque; the two ends keep their own alpha.
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(float(a) * (1 - t) + float(b) * t); };
    return {mix(from.R, to.R), mix(from.G, to.G), mix(from.B, to.B), 255};
}

NRGBA Fade(float t) {
    // Returns transparent black, not Background with zero alpha, so the RGB channels change here
    // too.
    if (t >= 1) return {0, 0, 0, 0};
    if (t <= 0) return Background;
    // The curve is computed in double, and the cast below truncates it to a whole alpha.
    float a = 255.0f * (1.0f - float(std::pow(double(t), double(2.2f))));
    NRGBA c = Background;
    c.A = uint8_t(a);
    return c;
}

base::Result<std::unique_ptr<Theme>> New() {
    auto th = std::make_unique<Theme>();
    // Regular is tried before Bold, so a damaged Regular face is the error reported even if Bold
    // is damaged as well.
    for (auto [name, weight] : {std::pair{"GeistMono-Regular", 400}, std::pair{"GeistMono-Bold", 700}}) {
        const toolkit::EmbeddedFile* f = toolkit::FindEmbedded(assets(), fmt::format("fonts/{}.ttf", name));
        // Both faces share the family "Geist Mono" at 400 and 700, which Style::Font yields for
        // Normal and Bold. A face absent from the embedded set gets the same "parse" error
        // wrapping as a damaged one.
        base::Error err = f ? th->Shaper.AddFace("Geist Mono", weight, f->Data) : base::New("missing from the program");
        if (err) return base::Wrap(err, "parse {}: {}", name, err);
    }
    const toolkit::EmbeddedFile* mark = toolkit::FindEmbedded(assets(), "brand/mark.png");
    auto img = mark ? toolkit::Image::EmbeddedPNG(mark->Data) : base::Result<toolkit::Image>(base::New("missing from the program"));
    if (!img) return base::Wrap(img.error(), "decode brand mark: {}", img.error());
    th->Mark = std::move(*img);
    return th;
}

toolkit::LabelStyle Theme::plain(const toolkit::LayoutContext& gtx, const Style& s) const {
    toolkit::LabelStyle ls;
    ls.Font = s.Font();
    ls.Size = float(gtx.Sp(s.Size));
    // A line height of 0 stays 0, so the toolkit applies its own default for the size.
    ls.LineHeight = s.LineHeight > 0 ? float(gtx.Sp(s.LineHeight)) : 0;
    ls.Align = s.Alignment;
    ls.MaxLines = s.MaxLines;
    ls.Color = s.Color;
    return ls;
}

toolkit::Dimensions Theme::Label(toolkit::LayoutContext gtx, const Style& style, std::string_view text) {
    if (style.Tracking != 0) return tracked(gtx, style, text);  // NaN counts as not 0
    return toolkit::Label(gtx, Shaper, plain(gtx, style), text);
}

// Letter-spaced text: each code point laid out alone and placed side by side with the tracking between.
toolkit::Dimensions Theme::tracked(toolkit::LayoutContext gtx, const Style& s, std::string_view text) {
    // The gap is in whole pixels and may round to 0 or go negative, in which case neighbouring
    // code points touch or overlap.
    const int gap = gtx.Sp(s.Tracking);
    toolkit::LabelStyle ls = plain(gtx, s);
    // Each piece is a single code point placed by hand, so the style's line limit and alignment do
    // not apply.
    ls.MaxLines = 1;
    ls.Align = toolkit::TextAlign::Start;
    toolkit::LayoutContext cg = gtx;
    // A minimum of 0 and a very large maximum keep a code point from being stretched, wrapped or
    // clipped.
    cg.Constraints = {{0, 0}, {1 << 20, 1 << 20}};

    std::vector<std::string_view> cps;
    for (const char* p = text.data(), *end = p + text.size(); p < end;) {
        char32_t c = 0;
        // Advancing at least one byte keeps the loop moving when decoding consumes nothing.
        size_t n = std::max<size_t>(1, base::DecodeRune(std::string_view(p, size_t(end - p)), c));
        cps.emplace_back(p, n);
        p += n;
    }
    std::vector<int> widths(cps.size());
    int height = 0, total = 0;
    for (size_t i = 0; i < cps.size(); i++) {
        // The measuring pass records its ops into a macro that is dropped, so only the second pass
        // paints.
        toolkit::Macro m = toolkit::Macro::Record(*gtx.Ops);  // measuring only: thrown away
        toolkit::Dimensions d = toolkit::Label(cg, Shaper, ls, cps[i]);
        (void)m.Stop();
        widths[i] = d.Size.X;
        height = std::max(height, d.Size.Y);
        total += d.Size.X;
    }
    int x = 0;
    for (size_t i = 0; i < cps.size(); i++) {
        toolkit::Offset off(*gtx.Ops, toolkit::Point{x, 0});
        toolkit::Label(cg, Shaper, ls, cps[i]);
        x += widths[i] + gap;
    }
    // Gaps go only between neighbours: "ABC" with a 2 px gap adds 4 px. The empty check keeps
    // size() - 1 from wrapping around.
    if (!cps.empty()) total += gap * int(cps.size() - 1);
    return {{total, height}, 0};
}

toolkit::Widget Theme::MarkLayout(float sizeDp) {
    // The widget captures this, so the theme must outlive it.
    return [this, sizeDp](toolkit::LayoutContext gtx) {
        int s = gtx.Dp(sizeDp);
        // An empty mark still reserves its square, with nothing painted.
        if (Mark.Width() > 0 && Mark.Height() > 0) {
            toolkit::PaintImage(*gtx.Ops, Mark, {{0, 0}, {float(s), float(s)}});
        }
        return toolkit::Dimensions{{s, s}, 0};
    };
}

void Theme::Prepare(toolkit::Metric m) {
    // The styles, and the variants the widget kit draws on every screen; other sizes bake on first use.
    const Style all[] = {Title, Headline, Body, Callout, FootnoteStrong, Footnote, Caption, Eyebrow,
                         Body.Weighted(Semibold), Callout.Weighted(Medium), Callout.Weighted(Semibold),
                         Footnote.Sized(12), Mono(16), Style{std::string(SansFamily), 10, Bold}};
    // Sizes are converted to pixels with the given metric, so a different metric needs another
    // Prepare or bakes on first use.
    for (const Style& s : all) Shaper.Prepare(s.Font(), float(m.Sp(s.Size)));
}

}  // namespace korvane::gui::theme
