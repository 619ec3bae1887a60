#include "country/country.h"

#include "country/table.h"

#include <algorithm>

namespace korvane::country {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::string Name(std::string_view code) {
    const std::string key = upper(code);
    auto it = std::lower_bound(kTable.begin(), kTable.end(), key,
                               [](const Entry& e, const std::string& k) { return e.code < k; });
    if (it != kTable.end() && it->code == key) return std::string(it->name);
    return std::string(code);
}

}  // namespace korvane::country
