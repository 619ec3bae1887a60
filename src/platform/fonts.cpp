/*
 * Normalizes font family names and matches Windows font registry names against a family, reading
 * the face's weight from the words that follow it. Entry and family both pass through FamilyKey
 * first, so blanks and case never affect the comparison.
 */
#include "platform/fonts.h"

#include "base/ascii.h"

#include <array>

namespace korvane::platform {

std::string FamilyKey(std::string_view family) {
    std::string out;
    for (char c : family) {
        if (c != ' ') out += base::AsciiLower(c);
    }
    return out;
}

namespace {

// Weight words compare in the same form: "Semi Bold", "SemiBold" and "Semibold" are one.
struct WeightWord {
    std::string_view word;
    int weight;
};
constexpr std::array<WeightWord, 17> kWeightWords{{
    {"thin", 100}, {"hairline", 100}, {"extralight", 200}, {"ultralight", 200}, {"light", 300},
    {"semilight", 350}, {"regular", 400}, {"normal", 400}, {"book", 400}, {"medium", 500}, {"semibold", 600},
    {"demibold", 600}, {"bold", 700}, {"extrabold", 800}, {"ultrabold", 800}, {"black", 900}, {"heavy", 900},
}};

}  // namespace

std::optional<int> RegisteredFontWeight(std::string_view entry, std::string_view family, int* index) {
    std::string name = FamilyKey(entry);
    for (std::string_view kind : {"(truetype)", "(opentype)"}) {
        if (name.ends_with(kind)) {
            name.resize(name.size() - kind.size());
            const std::string want = FamilyKey(family);
            // A collection lists its faces' names joined by "&", in the order of the faces in the file.
            int i = 0;
            // Using start <= size also visits an empty last part; after the last part, start
            // becomes size + 1 and the loop ends. "cambria&cambriamath" splits into "cambria" (0)
            // and "cambriamath" (1).
            for (size_t start = 0; start <= name.size(); i++) {
                size_t amp = std::min(name.find('&', start), name.size());
                std::string_view part = std::string_view(name).substr(start, amp - start);
                start = amp + 1;
                // After the family prefix, the rest must be empty (400) or exactly one weight
                // word. For "inter", "intersemibold" leaves "semibold" (600), while "interstate"
                // leaves "state" and fails.
                if (!part.starts_with(want)) continue;
                part.remove_prefix(want.size());
                if (part.empty()) {
                    if (index) *index = i;
                    return 400;
                }
                for (const auto& w : kWeightWords) {
                    if (part == w.word) {
                        if (index) *index = i;
                        return w.weight;
                    }
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace korvane::platform
