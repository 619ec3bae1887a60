// The locations sidebar: the left column of the home page, always exactly 272 dp wide. A search field, the
// "Fastest · Auto" card, every country of the catalogue with its flag, an explanation when the list is
// empty, and a footer row that opens the settings page and announces an available update.
//
// The sidebar keeps no selection of its own: the highlighted row always follows the snapshot. Its lasting
// state is the search text, the scroll position and one pressable per country code ever listed, so a row
// keeps its hover and press state while the list is filtered and refetched.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/screen.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::gui::screen {

class Sidebar {
public:
    // The search field: hint "Search country or city", 38 dp high, radius 10 dp, Enter inserts nothing.
    std::unique_ptr<kit::SearchField> Search;

    Dimensions Layout(const Ctx& ctx);
    // The positions in locations of the countries to list for the current search text, in catalogue order:
    // all of them for a blank search, else those whose lower-cased name or code contains it.
    const std::vector<size_t>& filter(const std::vector<app::Country>& locations);

private:
    // The pressable of a country's row, made the first time the code is listed.
    kit::Pressable& row(const std::string& code);
    Dimensions item(const Ctx& ctx, toolkit::LayoutContext gtx, int index, const std::vector<size_t>& shown);
    Dimensions autoCard(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions emptyState(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions footer(const Ctx& ctx, toolkit::LayoutContext gtx);

    kit::Pressable auto_;
    kit::Pressable settings;
    kit::Pressable retry;
    kit::Scroll list;
    std::map<std::string, kit::Pressable, std::less<>> rows;
    // The last filter's answer, kept while the search text and the catalogue stay the same.
    struct {
        bool valid = false;
        std::string text;
        std::vector<app::Country> list;
        std::vector<size_t> hits;
    } filtered;
};

std::unique_ptr<Sidebar> NewSidebar();

// The message of the empty list, first match wins: the catalogue's error, a search that matched nothing,
// a first fetch running, or nothing to show.
std::string_view emptyMessage(const app::State& s);

}  // namespace korvane::gui::screen
