// Files built into the program (fonts, images, glyphs), named by their path under assets/.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvane::gui::toolkit {

struct EmbeddedFile {
    std::string_view Name;  // e.g. "flags/de.png"
    std::span<const uint8_t> Data;
};

// The file with that name in the set, or null.
inline const EmbeddedFile* FindEmbedded(std::span<const EmbeddedFile> files, std::string_view name) {
    for (const EmbeddedFile& f : files) {
        if (f.Name == name) return &f;
    }
    return nullptr;
}

}  // namespace korvane::gui::toolkit
