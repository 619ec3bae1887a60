/*
 * Indexes flag PNGs by two-letter code and decodes them on demand. A Set lists its source once, on
 * first use, and keeps each name ending in ".png" as a code. Lookups normalise the code with Key,
 * and Op reads and decodes a file, caching the result under a lock, a failed decode included. The
 * free functions share one process-wide Set built over the embedded "flags/" files.
 */
#include "gui/flags/flags.h"

#include "base/ascii.h"
#include "base/gofmt.h"
#include "gui/toolkit/embedded.h"

namespace korvane::gui::flags {

std::span<const toolkit::EmbeddedFile> assets();  // generated from assets/flags

std::string Key(std::string_view code) {
    std::string k = base::AsciiLower(base::TrimSpace(code));
    if (k.size() != 2) return "";
    for (char c : k) {
        if (c < 'a' || c > 'z') return "";
    }
    return k;
}

Set::Set(std::function<std::vector<std::string>()> list, Reader read) : list_(std::move(list)), read_(std::move(read)) {}

void Set::load() {
    std::call_once(once_, [this] {
        for (const std::string& name : list_()) {
            // A bare ".png" is skipped. Other names are not filtered, so "deu.png" would be
            // indexed but never matched, since Key only yields two letters.
            if (name.size() > 4 && name.ends_with(".png")) index_.insert(name.substr(0, name.size() - 4));
        }
    });
}

std::vector<std::string> Set::Codes() {
    load();
    return {index_.begin(), index_.end()};
}

bool Set::Has(std::string_view code) {
    load();
    std::string k = Key(code);
    return !k.empty() && index_.contains(k);
}

// Has runs first, so only indexed codes ever reach the reader; Key is computed again because Has
// does not return it.
std::optional<toolkit::Image> Set::Op(std::string_view code) {
    if (!Has(code)) return std::nullopt;
    std::string k = Key(code);
    std::lock_guard lock(mu_);
    if (auto it = cache_.find(k); it != cache_.end()) return it->second;
    std::optional<toolkit::Image> img;
    if (auto bytes = read_(k + ".png")) {
        if (auto decoded = toolkit::Image::EmbeddedPNG(*bytes)) img = std::move(*decoded);
    }
    cache_.emplace(k, img);
    return img;
}

namespace {
Set& builtIn() {
    // A function-local static, built on the first call. The lister strips the "flags/" prefix and
    // the reader adds it back.
    static Set set(
        [] {
            std::vector<std::string> names;
            for (const toolkit::EmbeddedFile& f : assets()) {
                if (f.Name.starts_with("flags/")) names.emplace_back(f.Name.substr(6));
            }
            return names;
        },
        [](std::string_view name) -> std::optional<std::span<const uint8_t>> {
            const toolkit::EmbeddedFile* f = toolkit::FindEmbedded(assets(), "flags/" + std::string(name));
            if (!f) return std::nullopt;
            return f->Data;
        });
    return set;
}
}  // namespace

bool Has(std::string_view code) { return builtIn().Has(code); }
std::vector<std::string> Codes() { return builtIn().Codes(); }
std::optional<toolkit::Image> Op(std::string_view code) { return builtIn().Op(code); }

}  // namespace korvane::gui::flags
