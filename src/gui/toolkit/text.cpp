#include "gui/toolkit/text.h"

#include "gui/toolkit/image.h"
#include "gui/toolkit/ops.h"

#include "base/utf8.h"
#include "platform/fonts.h"
#include "platform/path.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>

namespace korvane::gui::toolkit {

struct Shaper::Face {
    std::string family;
    int weight = 400;
    std::vector<uint8_t> owned;  // system faces: the file's bytes
    std::span<const uint8_t> data;
    int index = 0;
    float realPerEm = 1.2f;
};

namespace {

// Family names compare without case and spaces: "GeistMono" and "geist mono" are one family.
std::string norm(std::string_view s) { return platform::FamilyKey(s); }

std::vector<std::string> splitFamilies(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty()) out.emplace_back(name);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

FT_Library freetype() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

std::string ftError(FT_Error e) {
    const char* s = FT_Error_String(e);
    return s ? std::string(s) : "freetype error " + std::to_string(int(e));
}

// The face's ascent + descent over its em: the toolkit sizes fonts by that height, styles by the em.
base::Result<float> realPerEm(std::span<const uint8_t> data, int index) {
    FT_Face face = nullptr;
    FT_Error e = FT_New_Memory_Face(freetype(), data.data(), FT_Long(data.size()), index, &face);
    if (e) return base::New(ftError(e));
    float r = face->units_per_EM ? float(face->ascender - face->descender) / float(face->units_per_EM) : 1.2f;
    FT_Done_Face(face);
    return r;
}

// A file's bytes in a buffer of exactly its size (faces stay loaded for the life of the shaper); empty when
// it cannot be read.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(platform::FilePath(path), std::ios::binary | std::ios::ate);  // UTF-8 on every platform
    std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

// The characters the interface writes, baked at every size: Latin with the accented letters of country
// names, and the punctuation and symbols of its texts (’ — · … € ™ → ↓ ↑ − ● ✔).
constexpr std::pair<ImWchar, ImWchar> kInterfaceChars[] = {
    {0x0020, 0x007E}, {0x00A0, 0x017F}, {0x2010, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
    {0x2190, 0x2193}, {0x2212, 0x2212}, {0x25CF, 0x25CF}, {0x2713, 0x2718}};

// Characters beyond those are baked by blocks of 2^7 code points, so a script typed letter by letter costs
// one more bake, not one per letter.
constexpr int kBlockBits = 7;

// The toolkit's zero-terminated glyph ranges: the interface's characters and the extra blocks.
std::vector<ImWchar> glyphRanges(const std::set<uint32_t>& blocks) {
    std::vector<ImWchar> r;
    for (auto [a, b] : kInterfaceChars) r.push_back(a), r.push_back(b);
    for (uint32_t block : blocks) {
        r.push_back(ImWchar(std::max<uint32_t>(block << kBlockBits, 0x20)));
        r.push_back(ImWchar(((block + 1) << kBlockBits) - 1));
    }
    r.push_back(0);
    return r;
}

}  // namespace

Shaper::Shaper() = default;
Shaper::~Shaper() = default;

base::Error Shaper::AddFace(std::string family, int weight, std::span<const uint8_t> data) {
    auto r = realPerEm(data, 0);
    if (!r) return r.error();
    auto f = std::make_unique<Face>();
    f->family = std::move(family);
    f->weight = weight;
    f->data = data;
    f->realPerEm = *r;
    faces_.push_back(std::move(f));
    resolved_.clear();
    return {};
}

Shaper::Face* Shaper::loadSystemFace(const std::optional<platform::FontFace>& found) {
    if (!found) return nullptr;
    const std::string key = found->Path + "#" + std::to_string(found->Index);
    for (auto& f : faces_) {
        if (!f->owned.empty() && f->family == key) return f.get();
    }
    std::vector<uint8_t> bytes = readFile(found->Path);
    auto r = bytes.empty() ? base::Result<float>(base::New("empty")) : realPerEm(bytes, found->Index);
    if (!r) return nullptr;
    auto f = std::make_unique<Face>();
    f->family = key;
    f->weight = found->Weight;
    f->owned = std::move(bytes);
    f->data = f->owned;
    f->index = found->Index;
    f->realPerEm = *r;
    faces_.push_back(std::move(f));
    return faces_.back().get();
}

Shaper::Face* Shaper::resolveFace(const Font& font) {
    auto key = std::pair{font.Family, font.Weight};
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
    Face* found = nullptr;
    for (const std::string& name : splitFamilies(font.Family)) {
        for (auto& f : faces_) {
            if (!f->owned.empty() || norm(f->family) != norm(name)) continue;
            if (!found || std::abs(f->weight - font.Weight) < std::abs(found->weight - font.Weight)) found = f.get();
        }
        if (!found) found = loadSystemFace(platform::FindFont(name, font.Weight));
        if (found) break;
    }
    if (!fallback_) {
        // The system's plain sans face, or else the faces added here.
        fallback_ = loadSystemFace(platform::LastResortFont());
        if (!fallback_ && !faces_.empty()) fallback_ = faces_.front().get();
    }
    if (!found) found = fallback_;
    resolved_[key] = found;
    return found;
}

Shaper::Resolved Shaper::Resolve(const Font& f) {
    Face* face = resolveFace(f);
    if (!face || face == fallback_) return {};
    for (const std::string& name : splitFamilies(f.Family)) {
        if (face->owned.empty() && norm(face->family) == norm(name)) return {name, face->weight};
        if (!face->owned.empty()) {
            // A system face: report the first listed family that resolves to it.
            if (loadSystemFace(platform::FindFont(name, f.Weight)) == face) return {name, face->weight};
        }
    }
    return {};
}

void Shaper::Prepare(const Font& f, float sizePx) {
    Face* face = resolveFace(f);
    if (!face) return;
    auto key = std::pair{face, int(std::lround(sizePx * 4))};
    if (!baked_.contains(key) && std::find(pending_.begin(), pending_.end(), key) == pending_.end()) {
        pending_.push_back(key);
    }
}

ImFont* Shaper::FontFor(const Font& f, float sizePx) {
    Face* face = resolveFace(f);
    if (!face) return nullptr;
    int q = int(std::lround(sizePx * 4));
    auto key = std::pair{face, q};
    if (auto it = baked_.find(key); it != baked_.end()) return it->second;
    Prepare(f, sizePx);
    ImFont* best = nullptr;
    int bestDist = 0;
    for (auto& [k, font] : baked_) {
        int dist = std::abs(k.second - q) + (k.first == face ? 0 : 1 << 20);
        if (!best || dist < bestDist) best = font, bestDist = dist;
    }
    return best;
}

float Shaper::RealPerEm(const ImFont* font) const {
    auto it = realPerEm_.find(font);
    return it == realPerEm_.end() ? 1.0f : it->second;
}

struct Shaper::Atlas {
    ImFontAtlas fonts;
    void* texture = nullptr;
    uint64_t generation = 0;  // the texture backend generation its texture belongs to
};

void Shaper::Cover(const ImFont* font, std::string_view text) {
    if (!font) return;
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); p < end;) {
        if (static_cast<unsigned char>(*p) < 0x80) {  // ASCII: always baked
            p++;
            continue;
        }
        char32_t c = 0xFFFD;
        size_t n = base::DecodeRune(std::string_view(p, size_t(end - p)), c);
        p += std::max<size_t>(1, n);
        if (c > 0xFFFF || font->FindGlyphNoFallback(ImWchar(c))) continue;
        if (blocks_.insert(c >> kBlockBits).second) blocksAdded_ = true;
    }
}

bool Shaper::Pending() const { return !pending_.empty() || blocksAdded_; }

void Shaper::dropAtlases() {
    for (auto& a : atlases_) DestroyTexture(a->texture, a->generation);
    atlases_.clear();
    baked_.clear();
    realPerEm_.clear();
}

void Shaper::Release() {
    for (auto& [key, font] : baked_) {
        if (std::find(pending_.begin(), pending_.end(), key) == pending_.end()) pending_.push_back(key);
    }
    dropAtlases();
}

bool Shaper::Commit() {
    bool again = blocksAdded_;
    for (auto& a : atlases_) again = again || a->generation != TextureGeneration();
    if (again) {
        // The atlases' pixels went to a texture that is gone now, or they lack characters that text needs:
        // every size again, into one atlas.
        Release();
        blocksAdded_ = false;
    }
    if (pending_.empty()) return again;
    bake();
    return true;
}

void Shaper::bake() {
    auto a = std::make_unique<Atlas>();
    ImFontAtlas* atlas = &a->fonts;
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight | ImFontAtlasFlags_NoMouseCursors | ImFontAtlasFlags_NoBakedLines;
    atlas->TexDesiredWidth = 2048;
    const std::vector<ImWchar> ranges = glyphRanges(blocks_);
    std::vector<std::pair<Key, ImFont*>> added;
    for (Key key : pending_) {
        auto [face, q] = key;
        float em = float(q) / 4;
        ImFontConfig cfg;
        cfg.FontData = const_cast<uint8_t*>(face->data.data());
        cfg.FontDataSize = int(face->data.size());
        cfg.FontDataOwnedByAtlas = true;  // or the toolkit copies the whole file for every size
        cfg.FontNo = face->index;
        cfg.SizePixels = em * face->realPerEm;
        cfg.OversampleH = cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        cfg.GlyphRanges = ranges.data();
        ImFont* font = atlas->AddFont(&cfg);
        if (fallback_ && fallback_ != face) {
            ImFontConfig merge = cfg;
            merge.FontData = const_cast<uint8_t*>(fallback_->data.data());
            merge.FontDataSize = int(fallback_->data.size());
            merge.FontNo = fallback_->index;
            merge.SizePixels = em * fallback_->realPerEm;
            merge.MergeMode = true;  // only what the face lacks
            atlas->AddFont(&merge);
        }
        added.emplace_back(key, font);
    }
    pending_.clear();
    atlas->Build();
    // The font data is the faces' own, not the atlas's to free.
    for (ImFontConfig& cfg : atlas->ConfigData) cfg.FontData = nullptr;
    if (atlas->TexPixelsAlpha8) a->texture = CreateAlphaTexture(atlas->TexWidth, atlas->TexHeight, atlas->TexPixelsAlpha8);
    a->generation = TextureGeneration();
    atlas->SetTexID(a->texture);
    // The texture holds the pixels now, and this atlas is never built again.
    atlas->ClearTexData();
    atlas->ClearInputData();
    for (auto& [key, font] : added) {
        baked_[key] = font;
        realPerEm_[font] = key.first->realPerEm;
    }
    atlases_.push_back(std::move(a));
}

// ---------------------------------------------------------------------------------------------------------
// Label

namespace {

struct Line {
    const char* b;
    const char* e;
};

const char* nextCodepoint(const char* p, const char* end) {
    char32_t c = 0;
    return p + std::max<size_t>(1, base::DecodeRune(std::string_view(p, size_t(end - p)), c));
}

float lineWidth(const ImFont* font, float size, const char* b, const char* e) {
    return font->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
}

// Lines of text within maxW: breaks at spaces (or inside a word wider than the line) and at newlines. With
// maxLines, stops there and reports whether text was left over.
bool breakLines(const ImFont* font, float scale, float maxW, int maxLines, std::string_view text, std::vector<Line>* lines) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end || lines->empty()) {
        if (maxLines > 0 && int(lines->size()) == maxLines) return true;
        const char* nl = std::find(p, end, '\n');
        const char* wrap = p < nl ? font->CalcWordWrapPositionA(scale, p, nl, maxW) : nl;
        if (wrap == p && p < nl) wrap = nextCodepoint(p, nl);
        const char* e = wrap;
        if (wrap < nl) {
            while (e > p && e[-1] == ' ') e--;  // the spaces a line breaks at take no room
        }
        if (e > p && e[-1] == '\r') e--;
        lines->push_back({p, e});
        p = wrap;
        while (p < nl && *p == ' ') p++;
        if (p == nl && nl < end) p = nl + 1;
        if (p >= end) break;
    }
    return false;
}

// The line shortened, code point by code point, until it fits with "…" after it; written into out.
void ellipsize(const ImFont* font, float size, float maxW, Line line, std::string* out) {
    static const char kEllipsis[] = "\xE2\x80\xA6";
    const char* e = line.e;
    while (true) {
        out->assign(line.b, e);
        while (!out->empty() && out->back() == ' ') out->pop_back();
        *out += kEllipsis;
        if (e == line.b || lineWidth(font, size, out->data(), out->data() + out->size()) <= maxW) return;
        e -= base::LastRuneLen(std::string_view(line.b, size_t(e - line.b)));
    }
}

}  // namespace

Dimensions Label(LayoutContext gtx, Shaper& shaper, const LabelStyle& style, std::string_view text) {
    ImFont* font = shaper.FontFor(style.Font, style.Size);
    if (!font || style.Size <= 0) return {gtx.Constraints.Min, 0};
    shaper.Cover(font, text);
    const float size = style.Size * shaper.RealPerEm(font);  // the toolkit's size for this em
    const float scale = size / font->FontSize;
    const int lineH = std::max(1, RoundPx(style.LineHeight > 0 ? style.LineHeight : size));
    const float maxW = float(std::max(0, gtx.Constraints.Max.X));

    std::vector<Line> lines;
    std::string cut;  // the last line with its "…", when the text is cut
    if (breakLines(font, scale, maxW, style.MaxLines, text, &lines) && !lines.empty()) {
        ellipsize(font, size, maxW, lines.back(), &cut);
        lines.back() = {cut.data(), cut.data() + cut.size()};
    }
    float textW = 0;
    std::vector<float> widths(lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        widths[i] = lineWidth(font, size, lines[i].b, lines[i].e);
        textW = std::max(textW, widths[i]);
    }
    int boxW = std::max(int(std::ceil(textW)), gtx.Constraints.Min.X);
    boxW = std::min(boxW, std::max(gtx.Constraints.Max.X, gtx.Constraints.Min.X));
    const float top = std::floor((float(lineH) - size) / 2);  // the glyph box centred in its line

    if (style.Color.A != 0) {
        ImDrawList* dl = gtx.Ops->DrawList();
        ImVec2 cmin = dl->GetClipRectMin(), cmax = dl->GetClipRectMax();
        ImU32 col = IM_COL32(style.Color.R, style.Color.G, style.Color.B, style.Color.A);
        PointF o = gtx.Ops->Origin();
        dl->PushTextureID(font->ContainerAtlas->TexID);  // each bake has its own atlas
        for (size_t i = 0; i < lines.size(); i++) {
            float x = 0;
            if (style.Align == TextAlign::Middle) x = std::floor((float(boxW) - widths[i]) / 2);
            if (style.Align == TextAlign::End) x = float(boxW) - widths[i];
            ImVec2 pos{o.X + x, o.Y + float(lineH) * float(i) + top};
            font->RenderText(dl, size, pos, col, {cmin.x, cmin.y, cmax.x, cmax.y}, lines[i].b, lines[i].e);
        }
        dl->PopTextureID();
    }
    Point sz = gtx.Constraints.Constrain({boxW, lineH * int(lines.size())});
    int baselineFromTop = int(top + font->Ascent * scale + 0.5f);
    return {sz, std::max(0, sz.Y - baselineFromTop)};
}

}  // namespace korvane::gui::toolkit
