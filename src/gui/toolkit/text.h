// Text: a shaper that resolves family lists to font faces and bakes them at the sizes asked for, and the
// plain label that lays text out in lines.
//
// Families resolve through the faces added with AddFace first, then through the system's fonts
// (platform/fonts.h), taking the first name of the list that truly exists; the system's substitutes for a
// missing family are refused. Faces are baked into glyph atlases on demand: a size first asked for in a
// frame draws with the nearest baked size for that frame, and the window bakes it before the next one
// (Commit), which it then requests. Sizes asked for together share an atlas; earlier atlases stay as
// they are.
//
// Every size holds the characters the interface writes (Latin with the accented letters of country names,
// its punctuation and symbols). Text that needs others (typed Greek, Cyrillic, Vietnamese…) adds their
// 128-code-point block to every size, and the next Commit bakes all sizes again into one atlas. An atlas
// keeps only its texture (one byte a pixel) and its glyph metrics: pixels and font data are freed once
// uploaded, so a new GPU context bakes again, and Release leaves nothing of a closed window behind.
#pragma once

#include "base/error.h"
#include "gui/toolkit/context.h"
#include "platform/fonts.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace korvane::gui::toolkit {

// A font description: a comma-separated family list and a CSS weight (400 normal … 700 bold), upright.
struct Font {
    std::string Family;
    int Weight = 400;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlign : uint8_t { Start, End, Middle };

struct LabelStyle {
    toolkit::Font Font;
    float Size = 0;        // em size, px
    float LineHeight = 0;  // distance between baselines, px; 0: the face's own for the size
    TextAlign Align = TextAlign::Start;
    int MaxLines = 0;      // 0: unlimited; text beyond the last line is cut and ends with "…"
    NRGBA Color{255, 255, 255, 255};
};

class Shaper {
public:
    Shaper();
    ~Shaper();
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    // Adds a face under a family name and weight. The bytes must outlive the shaper. Errors: the font
    // parser's text when the data is not a usable font.
    base::Error AddFace(std::string family, int weight, std::span<const uint8_t> data);

    // Where a font description resolves: the family found and the weight of the face chosen ("" when
    // nothing on the list exists; a last-resort sans face then serves).
    struct Resolved {
        std::string Family;
        int Weight = 400;
    };
    Resolved Resolve(const Font& f);

    // The baked font for a description at an em size in px, or the nearest stand-in while it is not
    // baked yet. Null only before anything was baked.
    ImFont* FontFor(const Font& f, float sizePx);
    // Scale factor from an ImFont's own size to its em size (the face's ascent + descent over its em).
    float RealPerEm(const ImFont* font) const;

    // Bakes every size asked for since the last call into a new glyph atlas of its own (earlier ones stay
    // as they are) and uploads it. After a change of GPU context, or when text needed characters the
    // sizes lack, bakes every size again into one atlas. Returns whether anything changed, in which case
    // the caller should draw another frame.
    bool Commit();
    // Asks for a size to be baked at the next Commit without drawing it.
    void Prepare(const Font& f, float sizePx);
    // Notes the characters of text that font lacks, for the next Commit to add. Characters no face has
    // are asked for once.
    void Cover(const ImFont* font, std::string_view text);
    // Whether a size or characters asked for wait for the next Commit.
    bool Pending() const;
    // Drops every atlas, for when the window that drew with them goes: their textures are deleted while
    // its GPU context is still current, or went with it. The sizes baked so far are baked again,
    // together, at the next Commit. Faces stay resolved.
    void Release();

private:
    struct Face;
    struct Atlas;
    using Key = std::pair<Face*, int>;  // (face, size in quarter px)
    Face* resolveFace(const Font& f);
    // The installed face found, loaded once; null when none was found or it cannot be read.
    Face* loadSystemFace(const std::optional<platform::FontFace>& found);
    void bake();
    void dropAtlases();

    std::vector<std::unique_ptr<Face>> faces_;
    std::map<std::pair<std::string, int>, Face*> resolved_;
    std::map<Key, ImFont*> baked_;
    std::vector<Key> pending_;
    std::map<const ImFont*, float> realPerEm_;
    std::vector<std::unique_ptr<Atlas>> atlases_;
    Face* fallback_ = nullptr;  // glyphs a face lacks (symbols, scripts) come from here
    std::set<uint32_t> blocks_;    // blocks of 128 code points baked beyond the interface's own characters
    bool blocksAdded_ = false;     // blocks_ grew since the last bake of every size
};

// Lays text out in lines within the constraints' maximum width and paints it: breaks at spaces (or
// anywhere in a word longer than the line), honours newlines, aligns each line within the wider of the
// text and the minimum width, and cuts at MaxLines with "…". Returns the text's size within the
// constraints and the baseline of its first line.
Dimensions Label(LayoutContext gtx, Shaper& shaper, const LabelStyle& style, std::string_view text);

}  // namespace korvane::gui::toolkit
