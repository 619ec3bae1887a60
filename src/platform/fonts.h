// The fonts installed on the system, looked up by family name (fontconfig on Linux; on Windows the fonts
// registered with the system, which the system font folder holds).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::platform {

// One face of an installed font file: the file, the face's index in it (collections hold several) and its
// weight (CSS: 100 thin … 400 normal … 700 bold … 900 black).
struct FontFace {
    std::string Path;
    int Index = 0;
    int Weight = 400;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// The form in which family names compare: lower case without blanks ("Segoe UI" and "segoeui" are one).
std::string FamilyKey(std::string_view family);

// The installed upright face of `family` whose weight is nearest to `weight`. Family names compare without
// case and blanks. Empty when no face of that family is installed: the system's substitutes for a missing
// family are refused, so a family list can go on to its next name.
std::optional<FontFace> FindFont(std::string_view family, int weight);

// The face that serves text when no family of a list is installed (a plain sans face); empty when the system
// names none, and the caller's own faces serve.
std::optional<FontFace> LastResortFont();

// Whether `entry`, the name a font is registered under on Windows ("Inter Semi Bold (TrueType)",
// "Cambria & Cambria Math (TrueType)"), is an upright face of `family`, and its weight then. The name is the
// family followed only by weight words; a face with other words (Italic, Condensed, Display…) is another
// face or family. Bitmap fonts (no "(TrueType)" or "(OpenType)") never match. `index` receives the face's
// position in a collection registered as "A & B".
std::optional<int> RegisteredFontWeight(std::string_view entry, std::string_view family, int* index);

}  // namespace korvane::platform
