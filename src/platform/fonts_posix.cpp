// Installed fonts through fontconfig.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

namespace korvane::platform {

std::optional<FontFace> FindFont(std::string_view family, int weight) {
    // FcInit runs once, on the first call, through static initialization; if it fails, every later
    // call returns empty.
    static const bool ready = FcInit();
    if (!ready) return std::nullopt;
    const std::string name(family);
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // The OpenType weight is converted to fontconfig's scale here and back when the result is
    // built, so callers see 600 for semibold.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return std::nullopt;
    // fontconfig always answers with something; only a face that carries the family asked for counts.
    bool sameFamily = false;
    FcChar8* s = nullptr;
    // A face may carry several family names by index; any one equal to the request under FamilyKey
    // accepts the match.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &s) == FcResultMatch; i++) {
        if (FamilyKey(reinterpret_cast<const char*>(s)) == FamilyKey(family)) sameFamily = true;
    }
    std::optional<FontFace> out;
    FcChar8* file = nullptr;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // These defaults hold when the match lacks an index or a weight: face 0, regular.
        int index = 0, fcWeight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &fcWeight);
        out = FontFace{reinterpret_cast<const char*>(file), index, FcWeightToOpenType(fcWeight)};
    }
    // The match is destroyed only after its file string is copied into the result, since file
    // points into it.
    FcPatternDestroy(match);
    return out;
}

// Debian's default sans face.
std::optional<FontFace> LastResortFont() { return FindFont("DejaVu Sans", 400); }

}  // namespace korvane::platform
