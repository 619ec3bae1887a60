#include "gui/prefs/prefs.h"

#include "paths/layout.h"
#include "store/store.h"

#include <stdexcept>

namespace korvane::gui::prefs {

namespace {
// "locations_at" as written: in the local offset of that instant.
std::string formatAt(const base::Time& t) { return base::FormatRFC3339Nano(t.In(base::LocalOffset(t))); }
}  // namespace

void to_json(nlohmann::ordered_json& j, const Prefs& p) {
    j = nlohmann::ordered_json::object();
    if (p.SeenOnboarding) j["seen_onboarding"] = true;
    if (!p.Locations.empty()) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& l : p.Locations) {
            nlohmann::ordered_json e = {{"country_code", l.CountryCode}};
            if (!l.Name.empty()) e["name"] = l.Name;
            list.push_back(std::move(e));
        }
        j["locations"] = std::move(list);
    }
    if (!p.LocationsAt.IsZero()) {
        j["locations_at"] = formatAt(p.LocationsAt);
    }
    if (!p.AccountID.empty()) j["account_id"] = p.AccountID;
}

namespace {
// A missing key or JSON null reads as empty; any other type than `T` fails the decode.
template <class T>
void field(const nlohmann::ordered_json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    out = it->get<T>();
}
}  // namespace

void from_json(const nlohmann::ordered_json& j, Prefs& p) {
    if (!j.is_object()) throw std::invalid_argument("preferences must be a JSON object");
    Prefs out;
    field(j, "seen_onboarding", out.SeenOnboarding);
    if (auto it = j.find("locations"); it != j.end() && !it->is_null()) {
        for (const auto& e : it->get<std::vector<nlohmann::ordered_json>>()) {
            if (!e.is_object()) throw std::invalid_argument("a location must be a JSON object");
            Location l;
            field(e, "country_code", l.CountryCode);
            field(e, "name", l.Name);
            out.Locations.push_back(std::move(l));
        }
    }
    std::string at;
    field(j, "locations_at", at);
    if (!at.empty()) {
        auto t = base::ParseRFC3339(at);
        if (!t) throw std::invalid_argument(t.error().Text());
        // An instant the file could not hold again (past the year 9999 once written in the local offset)
        // would make the next save unreadable and lose everything else: it counts as never fetched.
        if (base::ParseRFC3339(formatAt(*t))) out.LocationsAt = *t;
    }
    field(j, "account_id", out.AccountID);
    p = std::move(out);
}

std::string Path() { return paths::Default().State("gui.json"); }

Prefs LoadFrom(const std::string& path) {
    Prefs p;
    if (store::ReadJSON(path, p)) return Prefs{};
    return p;
}

Prefs Load() { return LoadFrom(Path()); }

base::Error SaveTo(const Prefs& p, const std::string& path) {
    // WriteFile creates the missing directories owner-only (0700) before it writes.
    return store::WriteJSON(path, nlohmann::ordered_json(p), 0600);
}

base::Error Prefs::Save() const { return SaveTo(*this, Path()); }

}  // namespace korvane::gui::prefs
