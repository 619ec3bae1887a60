// The desktop application's own memory between runs, kept in gui.json: whether onboarding was seen, and the
// last locations catalogue with when it was fetched and the account it belongs to.
#pragma once

#include "base/error.h"
#include "base/time.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korvane::gui::prefs {

// One cached catalogue entry; the same shape as the control plane's location.
struct Location {
    std::string CountryCode;  // "country_code", always written
    std::string Name;         // "name", omitted when empty

    friend bool operator==(const Location&, const Location&) = default;
};

struct Prefs {
    bool SeenOnboarding = false;      // "seen_onboarding", omitted when false
    std::vector<Location> Locations;  // "locations", omitted when empty
    base::Time LocationsAt;           // "locations_at", omitted when zero; RFC 3339 in the local offset
    std::string AccountID;            // "account_id", omitted when empty

    // Creates the directory of Path() (0700, with parents) and writes the file (0600) atomically, as JSON
    // indented by two blanks. Returns the first error.
    base::Error Save() const;

    friend bool operator==(const Prefs&, const Prefs&) = default;
};

// gui.json in the state directory of the default layout.
std::string Path();

// The preferences in Path(); the zero Prefs when the file is missing, unreadable or malformed. Never fails.
Prefs Load();
// The same for a given file (Load and Save use Path()).
Prefs LoadFrom(const std::string& path);
base::Error SaveTo(const Prefs& p, const std::string& path);

void to_json(nlohmann::ordered_json& j, const Prefs& p);
void from_json(const nlohmann::ordered_json& j, Prefs& p);

}  // namespace korvane::gui::prefs
