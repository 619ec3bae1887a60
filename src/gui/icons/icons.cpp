/*
 * Builds the interface's icon constants during static initialisation. Each name is looked up in
 * the generated glyph table, and the matching bytes are decoded into a vector icon. A missing name
 * or an undecodable glyph prints a message and ends the process with status 1, so no constant is
 * ever left half-built.
 */
#include "gui/icons/icons.h"

#include "gui/icons/encoding.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace korvane::gui::icons {

namespace data {
// Same layout as the struct the glyph compiler writes into its generated source, so the Glyphs()
// defined there links against this declaration.
struct Glyph {
    std::string_view name;
    std::span<const uint8_t> data;
};
std::span<const Glyph> Glyphs();
}  // namespace data

namespace {
// Scans the table linearly; the first entry with a matching name is decoded. The result is wrapped
// with the encoding's view box, which starts at −24 and spans 48.
toolkit::VectorIcon must(std::string_view name) {
    for (const data::Glyph& g : data::Glyphs()) {
        if (g.name != name) continue;
        auto ops = Decode(g.data);
        if (!ops) {
            std::fprintf(stderr, "icons: %s\n", ops.error().Text().c_str());
            std::exit(1);
        }
        return toolkit::VectorIcon(std::move(*ops), kViewMin, kViewSize);
    }
    std::fprintf(stderr, "icons: no glyph %.*s\n", int(name.size()), name.data());
    std::exit(1);
}
}  // namespace

// These initialisers run before main and reach the table through Glyphs(), so the table is built
// on first use rather than depending on initialisation order across files.
const toolkit::VectorIcon Power = must("power");
const toolkit::VectorIcon Shield = must("shield");
const toolkit::VectorIcon Lock = must("lock");
const toolkit::VectorIcon Check = must("check");
const toolkit::VectorIcon Search = must("search");
const toolkit::VectorIcon Gear = must("gear");
const toolkit::VectorIcon Person = must("person");
const toolkit::VectorIcon Cross = must("cross");
const toolkit::VectorIcon ChevronRight = must("chevron_right");
const toolkit::VectorIcon Alert = must("alert");
const toolkit::VectorIcon ArrowBack = must("arrow_back");
const toolkit::VectorIcon OpenInNew = must("open_in_new");
const toolkit::VectorIcon Refresh = must("refresh");
const toolkit::VectorIcon VerifiedUser = must("verified_user");
const toolkit::VectorIcon Autorenew = must("autorenew");
const toolkit::VectorIcon ExitToApp = must("exit_to_app");
const toolkit::VectorIcon SystemUpdate = must("system_update");
const toolkit::VectorIcon Info = must("info");
const toolkit::VectorIcon Help = must("help");

}  // namespace korvane::gui::icons
