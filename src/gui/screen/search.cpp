// The sidebar's search: Unicode lower-casing and trimming, and the filter over the catalogue.
#include "gui/screen/sidebar.h"

#include <utf8proc.h>

namespace korvane::gui::screen {

namespace {

// One code point decoded from the front of text, and its length in bytes; -1 for a byte that starts no
// valid sequence (its length is then 1).
std::pair<utf8proc_int32_t, size_t> decode(std::string_view text) {
    utf8proc_int32_t cp = -1;
    utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                          utf8proc_ssize_t(text.size()), &cp);
    if (n <= 0) return {-1, 1};
    return {cp, size_t(n)};
}

bool isSpace(utf8proc_int32_t cp) {
    if (cp < 0) return false;
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
    utf8proc_category_t c = utf8proc_category(cp);
    return c == UTF8PROC_CATEGORY_ZS || c == UTF8PROC_CATEGORY_ZL || c == UTF8PROC_CATEGORY_ZP;
}

}  // namespace

std::string lowerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto [cp, n] = decode(text);
        if (cp < 0) {
            out += text.front();
        } else {
            utf8proc_uint8_t buf[4];
            utf8proc_ssize_t m = utf8proc_encode_char(utf8proc_tolower(cp), buf);
            out.append(reinterpret_cast<const char*>(buf), size_t(m));
        }
        text.remove_prefix(n);
    }
    return out;
}

std::string_view trimSpace(std::string_view text) {
    for (;;) {
        auto [cp, n] = decode(text);
        if (text.empty() || !isSpace(cp)) break;
        text.remove_prefix(n);
    }
    // From the back: step over continuation bytes to the start of the last code point.
    while (!text.empty()) {
        size_t start = text.size() - 1;
        auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
        while (start > 0 && continuation(start) && text.size() - start < 4) start--;
        auto [cp, n] = decode(text.substr(start));
        if (n != text.size() - start || !isSpace(cp)) break;
        text.remove_suffix(n);
    }
    return text;
}

const std::vector<size_t>& Sidebar::filter(const std::vector<app::Country>& locations) {
    const std::string& text = Search->Text();
    if (filtered.valid && filtered.text == text && filtered.list == locations) return filtered.hits;
    std::string query = lowerText(trimSpace(text));
    filtered.hits.clear();
    for (size_t i = 0; i < locations.size(); i++) {
        const app::Country& c = locations[i];
        if (query.empty() || lowerText(c.Name).find(query) != std::string::npos ||
            lowerText(c.Code).find(query) != std::string::npos) {
            filtered.hits.push_back(i);
        }
    }
    filtered.text = text;
    filtered.list = locations;
    filtered.valid = true;
    return filtered.hits;
}

}  // namespace korvane::gui::screen
