// The sidebar's search: the filter over the catalogue, by name or code, Unicode case ignored.
#include "gui/screen/sidebar.h"

#include "base/utf8.h"

namespace korvane::gui::screen {

// The result is cached and recomputed only when the search text or the list differs by value from
// the last call; it holds indices into locations, in catalogue order.
const std::vector<size_t>& Sidebar::filter(const std::vector<app::Country>& locations) {
    const std::string& text = Search->Text();
    if (filtered.valid && filtered.text == text && filtered.list == locations) return filtered.hits;
    // The query is trimmed and lowercased; an empty query matches every country, while any other
    // must appear in the lowercased name or code.
    std::string query = base::ToLower(base::TrimUnicodeSpace(text));
    filtered.hits.clear();
    for (size_t i = 0; i < locations.size(); i++) {
        const app::Country& c = locations[i];
        if (query.empty() || base::ToLower(c.Name).find(query) != std::string::npos ||
            base::ToLower(c.Code).find(query) != std::string::npos) {
            filtered.hits.push_back(i);
        }
    }
    filtered.text = text;
    filtered.list = locations;
    filtered.valid = true;
    return filtered.hits;
}

}  // namespace korvane::gui::screen
