/*
 * Encodes and decodes UTF-8 by hand and builds every other function on DecodeRune. Counting,
 * slicing and trimming step one code point at a time and treat a byte that starts no valid
 * sequence as one unit of length 1. The case mappings pass each valid code point to utf8proc and
 * copy invalid bytes unchanged.
 */
#include "base/utf8.h"

#include <utf8proc.h>

namespace korvane::base {

void AppendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Example: U+20AC ("€") becomes 0xE2 0x82 0xAC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t DecodeRune(std::string_view s, char32_t& r) {
    if (s.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(0);
    // The lead byte's high bits give the length. A continuation byte (10xxxxxx) or a byte of 0xF8
    // and above gives 0.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > s.size()) return 0;
    // 0x7F >> n keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for four.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least holds the smallest value each length may encode, so an overlong form such as C0 AF,
    // which decodes to 0x2F, is refused.
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    r = cp;
    return n;
}

namespace {

// The length of the code point at the start of `s`, 1 for an invalid byte; `s` is not empty.
size_t runeLen(std::string_view s) {
    char32_t r = 0;
    size_t n = DecodeRune(s, r);
    return n == 0 ? 1 : n;
}

}  // namespace

size_t RuneCount(std::string_view s) {
    size_t count = 0;
    for (; !s.empty(); ++count) s.remove_prefix(runeLen(s));
    return count;
}

std::string_view FirstRunes(std::string_view s, size_t n) {
    size_t end = 0;
    for (; end < s.size() && n > 0; --n) end += runeLen(s.substr(end));
    return s.substr(0, end);
}

size_t LastRuneLen(std::string_view s) {
    if (s.empty()) return 0;
    // Step back over continuation bytes to where the last code point would start.
    size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
    char32_t r = 0;
    // The candidate must decode to exactly the bytes that remain; otherwise only the last byte
    // counts. For "a\xA0", stepping back reaches 'a', which decodes one byte of the two.
    return DecodeRune(s.substr(start), r) == s.size() - start ? s.size() - start : 1;
}

namespace {

// Maps each valid code point through `map`; invalid bytes pass through. Stops after `limit` code points,
// copying the rest unchanged.
template <class Map>
std::string mapRunes(std::string_view s, Map map, size_t limit = std::string::npos) {
    std::string out;
    out.reserve(s.size());
    // The limit counts invalid bytes too, so UpperFirst on "\xFF" "abc" spends its one step on the
    // stray byte and upper-cases nothing.
    for (size_t count = 0; !s.empty() && count < limit; ++count) {
        char32_t r = 0;
        size_t n = DecodeRune(s, r);
        if (n == 0) {
            out += s.front();
            n = 1;
        } else {
            AppendUTF8(out, static_cast<char32_t>(map(static_cast<utf8proc_int32_t>(r))));
        }
        s.remove_prefix(n);
    }
    out.append(s);
    return out;
}

}  // namespace

std::string ToUpper(std::string_view s) { return mapRunes(s, utf8proc_toupper); }

std::string ToLower(std::string_view s) { return mapRunes(s, utf8proc_tolower); }

std::string UpperFirst(std::string_view s) { return mapRunes(s, utf8proc_toupper, 1); }

bool IsSpace(char32_t r) {
    // Tab through carriage return and U+0085 are control characters outside the Z categories, so
    // they are listed here. The range check keeps larger values from reaching utf8proc.
    if ((r >= 0x09 && r <= 0x0D) || r == 0x85) return true;
    if (r > 0x10FFFF) return false;
    utf8proc_category_t c = utf8proc_category(static_cast<utf8proc_int32_t>(r));
    return c == UTF8PROC_CATEGORY_ZS || c == UTF8PROC_CATEGORY_ZL || c == UTF8PROC_CATEGORY_ZP;
}

std::string_view TrimUnicodeSpace(std::string_view s) {
    for (char32_t r = 0; DecodeRune(s, r) > 0 && IsSpace(r);) s.remove_prefix(DecodeRune(s, r));
    while (!s.empty()) {
        const size_t n = LastRuneLen(s);
        char32_t r = 0;
        // A trailing stray byte has length 1 but fails to decode, which stops the trim.
        if (DecodeRune(s.substr(s.size() - n), r) != n || !IsSpace(r)) break;
        s.remove_suffix(n);
    }
    return s;
}

}  // namespace korvane::base
