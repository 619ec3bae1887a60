// Flag images by country code, from the set of 96 × 72 PNGs built into the program ("flags/de.png").
// Each flag is checked once per process, on first display, and a flag that fails to decode is remembered
// as missing and never read again. A flag keeps no decoded pixels: its PNG is decoded again only when a
// texture of a new size is made from it.
#pragma once

#include "gui/toolkit/image.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::gui::flags {

// The lookup key of a code: trimmed and lower-cased, and only when that is exactly two letters a–z;
// otherwise "" (which matches no flag).
std::string Key(std::string_view code);

// Whether a flag exists for the code (" DE " does; "deu", "d1" and "" do not).
bool Has(std::string_view code);
// The decoded flag, or nothing when there is none or it cannot be decoded.
std::optional<toolkit::Image> Op(std::string_view code);

// Every code with a flag, in alphabetical order.
std::vector<std::string> Codes();

// A flag set over a directory listing and a way to read one file; the package functions use the one built
// into the program.
class Set {
public:
    using Reader = std::function<std::optional<std::span<const uint8_t>>(std::string_view name)>;
    // names: the directory's entries ("de.png", "LICENSE", …); read: the bytes of one entry, which must
    // last as long as the set.
    Set(std::function<std::vector<std::string>()> list, Reader read);
    bool Has(std::string_view code);
    std::optional<toolkit::Image> Op(std::string_view code);
    std::vector<std::string> Codes();

private:
    void load();
    std::function<std::vector<std::string>()> list_;
    Reader read_;
    std::once_flag once_;
    std::set<std::string> index_;
    std::mutex mu_;
    std::map<std::string, std::optional<toolkit::Image>> cache_;  // nullopt: known to be undecodable
};

}  // namespace korvane::gui::flags
