#include "country/country.h"

#include "country/table.h"

#include <gtest/gtest.h>

#include <set>

namespace korvane::country {
namespace {

TEST(Name, Lookup) {
    struct Case {
        std::string_view code, want;
    };
    const Case cases[] = {
        {"de", "Germany"},
        {"DE", "Germany"},
        {"dE", "Germany"},
        {"CI", "Côte d’Ivoire"},
        {"ax", "Åland Islands"},
        {"CW", "Curaçao"},
        {"RE", "Réunion"},
        {"AD", "Andorra"},  // first and last of the table
        {"ZW", "Zimbabwe"},
        {"GS", "South Georgia & the South Sandwich Islands"},
        {"xx", "xx"},  // unknown: as given, not upper-cased
        {"", ""},
        {" de", " de"},  // not trimmed
        {"DEU", "DEU"},
        {"D", "D"},
    };
    for (const auto& c : cases) EXPECT_EQ(Name(c.code), c.want) << "code " << c.code;
}

// Binary search needs the table sorted; a duplicate or a misplaced row would hide countries.
TEST(Table, SortedUniqueTwoLetterCodes) {
    std::set<std::string_view> seen;
    for (size_t i = 0; i < kTable.size(); ++i) {
        const auto& e = kTable[i];
        EXPECT_EQ(e.code.size(), 2u);
        EXPECT_FALSE(e.name.empty());
        if (i > 0) {
            EXPECT_LT(kTable[i - 1].code, e.code);
        }
        EXPECT_EQ(Name(e.code), e.name);
        seen.insert(e.code);
    }
    EXPECT_EQ(seen.size(), 249u);
}

}  // namespace
}  // namespace korvane::country
