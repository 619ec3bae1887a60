// gui.json as the desktop application reads it, and the same preferences saved and read again: whatever a
// file held, what the application writes back must read as the same preferences, or the next start would
// find the file malformed and forget everything in it.
#include "base/json.h"
#include "gui/prefs/prefs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane;
    using gui::prefs::Prefs;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Reading gui.json is parsing its text, then decoding the value into Prefs (store::ReadJSON).
    auto value = base::ParseJSON(text);
    if (!value) return 0;
    Prefs read;
    try {
        read = value->get<Prefs>();
    } catch (const std::exception&) {
        return 0;
    }
    // Saving writes the JSON indented by two blanks (store::WriteJSON).
    const std::string saved = nlohmann::ordered_json(read).dump(2);
    auto reparsed = base::ParseJSON(saved);
    if (!reparsed) std::abort();
    Prefs again;
    try {
        again = reparsed->get<Prefs>();
    } catch (const std::exception&) {
        std::abort();
    }
    if (!(again == read) || nlohmann::ordered_json(again).dump(2) != saved) std::abort();
    return 0;
}
