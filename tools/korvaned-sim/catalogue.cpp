/*
 * Holds the simulated location table and answers lookups over it. Catalogue builds the list once,
 * as a function-local static on its first call, and hands out a reference to it. FindPlace and
 * Fastest search that same list, so the pointers and references they return stay valid for the
 * rest of the program. Rows that name no probe outcome take OK from the struct's default member
 * initializer.
 */
#include "catalogue.h"

#include <algorithm>

namespace korvane::sim {

const std::vector<Place>& Catalogue() {
    // A few names differ from the usual table on purpose ("USA", "UK", "Czechia", "South Korea"), and Iceland
    // comes without a name, so clients fall back to their own. Two places fail probes by default, so
    // diagnostics have something to show without any fault set.
    static const std::vector<Place> places = {
        {"NL", "Netherlands", "Amsterdam", 12},
        {"DE", "Germany", "Frankfurt", 14},
        {"GB", "UK", "London", 18},
        {"FR", "France", "Paris", 17},
        {"BE", "Belgium", "Brussels", 15},
        {"LU", "Luxembourg", "Luxembourg", 16},
        {"CH", "Switzerland", "Zurich", 19},
        {"AT", "Austria", "Vienna", 22},
        {"DK", "Denmark", "Copenhagen", 21},
        {"SE", "Sweden", "Stockholm", 27},
        {"NO", "Norway", "Oslo", 29},
        {"FI", "Finland", "Helsinki", 33},
        {"IS", "", "Reykjavik", 48},
        {"IE", "Ireland", "Dublin", 26},
        {"ES", "Spain", "Madrid", 31},
        {"PT", "Portugal", "Lisbon", 36},
        {"IT", "Italy", "Milan", 24},
        {"PL", "Poland", "Warsaw", 28},
        {"CZ", "Czechia", "Prague", 23},
        {"HU", "Hungary", "Budapest", 30},
        {"RO", "Romania", "Bucharest", 39},
        {"BG", "Bulgaria", "Sofia", 41},
        {"GR", "Greece", "Athens", 45},
        {"EE", "Estonia", "Tallinn", 35},
        {"US", "USA", "New York", 82},
        {"CA", "Canada", "Toronto", 95},
        {"MX", "Mexico", "Mexico City", 140},
        {"BR", "Brazil", "São Paulo", 190, ProbeOutcome::HandshakeFails},
        {"AR", "Argentina", "Buenos Aires", 230},
        {"CL", "Chile", "Santiago", 240},
        {"JP", "Japan", "Tokyo", 230},
        {"KR", "South Korea", "Seoul", 240},
        {"SG", "Singapore", "Singapore", 170},
        {"HK", "Hong Kong", "Hong Kong", 190},
        {"IN", "India", "Mumbai", 130, ProbeOutcome::DNSFails},
        {"AE", "United Arab Emirates", "Dubai", 110},
        {"IL", "Israel", "Tel Aviv", 70},
        {"TR", "Turkey", "Istanbul", 55},
        {"ZA", "South Africa", "Johannesburg", 180},
        {"AU", "Australia", "Sydney", 290},
        {"NZ", "New Zealand", "Auckland", 300},
    };
    // Every call returns the same vector; the rows are never changed after construction.
    return places;
}

const Place* FindPlace(std::string_view code) {
    const auto& all = Catalogue();
    // A linear scan with an exact, case-sensitive comparison, so "nl" finds nothing and yields
    // nullptr.
    auto it = std::find_if(all.begin(), all.end(), [&](const Place& p) { return p.code == code; });
    return it == all.end() ? nullptr : &*it;
}

const Place& Fastest() {
    const auto& all = Catalogue();
    // The list is never empty, so min_element always points at a real row. On a tie the earlier
    // row wins; with this table the result is NL at 12 ms.
    return *std::min_element(all.begin(), all.end(),
                             [](const Place& a, const Place& b) { return a.latencyMs < b.latencyMs; });
}

}  // namespace korvane::sim
