/*
 * Finds country names by binary search over the code-sorted table using the upper-cased code.
 * Normalise only trims and upper-cases the code.
 */
#include "country/country.h"

#include "country/table.h"

#include "base/ascii.h"
#include "base/utf8.h"

#include <algorithm>

namespace korvane::country {

std::string Name(std::string_view code) {
    const std::string key = base::AsciiUpper(code);
    auto it = std::lower_bound(kTable.begin(), kTable.end(), key,
                               [](const Entry& e, const std::string& k) { return e.code < k; });
    // lower_bound returns the first code not less than the key, so equality must still be checked:
    // "DEU" lands just after "DE" and misses.
    if (it != kTable.end() && it->code == key) return std::string(it->name);
    return std::string(code);
}

std::string Normalise(std::string_view code) { return base::AsciiUpper(base::TrimUnicodeSpace(code)); }

}  // namespace korvane::country
