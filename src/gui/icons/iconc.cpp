// Build-time glyph compiler: reads SVG files of a 24-unit view box, parses their path data and writes a C++
// source holding each glyph in the compact encoding, named by the file's stem.
//   korvane-iconc OUT.cpp a.svg b.svg …
#include "gui/icons/encoding.h"
#include "gui/icons/svgpath.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace korvane::gui;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvane-iconc OUT.cpp FILE.svg...\n");
        return 2;
    }
    std::ostringstream src;
    src << "// Generated from assets/icons at build time; do not edit.\n#include <cstdint>\n#include <span>\n"
           "#include <string_view>\n\nnamespace korvane::gui::icons::data {\n";
    std::ostringstream table;
    for (int a = 2; a < argc; a++) {
        std::ifstream in(argv[a]);
        std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = std::filesystem::path(argv[a]).stem().string();
        size_t p = svg.find(" d=\"");
        if (p == std::string::npos) {
            std::fprintf(stderr, "korvane-iconc: %s: no path data\n", argv[a]);
            return 1;
        }
        p += 4;
        std::string d = svg.substr(p, svg.find('"', p) - p);
        auto ops = icons::ParsePath(d);
        if (!ops) {
            std::fprintf(stderr, "korvane-iconc: %s: %s\n", argv[a], ops.error().Text().c_str());
            return 1;
        }
        // The source's 0..24 box becomes the -24..24 box of the encoding.
        for (auto& op : *ops) {
            for (auto& pt : op.P) pt = {pt.X * 2 - 24, pt.Y * 2 - 24};
        }
        std::vector<uint8_t> bytes = icons::Encode(*ops);
        src << "const uint8_t " << name << "[] = {";
        for (size_t i = 0; i < bytes.size(); i++) src << (i % 24 == 0 ? "\n    " : "") << int(bytes[i]) << ",";
        src << "\n};\n";
        table << "        {\"" << name << "\", " << name << "},\n";
    }
    src << "\nstruct Glyph {\n    std::string_view name;\n    std::span<const uint8_t> data;\n};\n"
        << "std::span<const Glyph> Glyphs();\n\n"
        << "// A function, not a table at namespace scope: glyphs are decoded during static initialisation.\n"
        << "std::span<const Glyph> Glyphs() {\n    static const Glyph table[] = {\n" << table.str()
        << "    };\n    return table;\n}\n\n}  // namespace korvane::gui::icons::data\n";
    std::string tmp = std::string(argv[1]) + ".tmp";
    std::ofstream(tmp) << src.str();
    std::filesystem::rename(tmp, argv[1]);
    return 0;
}
