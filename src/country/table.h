// The country table: every ISO 3166-1 alpha-2 code with its short English name, sorted by code.
#pragma once

#include <array>
#include <string_view>

namespace korvane::country {

struct Entry {
    std::string_view code;
    std::string_view name;
};

extern const std::array<Entry, 249> kTable;

}  // namespace korvane::country
