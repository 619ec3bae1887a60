#include "gui/icons/icons.h"

#include "gui/icons/encoding.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace korvane::gui::icons {

namespace data {
struct Glyph {
    std::string_view name;
    std::span<const uint8_t> data;
};
std::span<const Glyph> Glyphs();
}  // namespace data

namespace {
ui::VectorIcon must(std::string_view name) {
    for (const data::Glyph& g : data::Glyphs()) {
        if (g.name != name) continue;
        auto ops = Decode(g.data);
        if (!ops) {
            std::fprintf(stderr, "icons: %s\n", ops.error().Text().c_str());
            std::exit(1);
        }
        return ui::VectorIcon(std::move(*ops), kViewMin, kViewSize);
    }
    std::fprintf(stderr, "icons: no glyph %.*s\n", int(name.size()), name.data());
    std::exit(1);
}
}  // namespace

const ui::VectorIcon Power = must("power");
const ui::VectorIcon Shield = must("shield");
const ui::VectorIcon Lock = must("lock");
const ui::VectorIcon Check = must("check");
const ui::VectorIcon Search = must("search");
const ui::VectorIcon Gear = must("gear");
const ui::VectorIcon Person = must("person");
const ui::VectorIcon Cross = must("cross");
const ui::VectorIcon ChevronRight = must("chevron_right");
const ui::VectorIcon Alert = must("alert");
const ui::VectorIcon ArrowBack = must("arrow_back");
const ui::VectorIcon OpenInNew = must("open_in_new");
const ui::VectorIcon Refresh = must("refresh");
const ui::VectorIcon VerifiedUser = must("verified_user");
const ui::VectorIcon Autorenew = must("autorenew");
const ui::VectorIcon ExitToApp = must("exit_to_app");
const ui::VectorIcon SystemUpdate = must("system_update");
const ui::VectorIcon Info = must("info");
const ui::VectorIcon Help = must("help");

}  // namespace korvane::gui::icons
