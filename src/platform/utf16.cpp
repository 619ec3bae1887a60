#include "platform/utf16.h"

#include "base/utf8.h"

namespace korvane::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUTF16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::u16string ToUTF16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must fall in (which rules out overlong
        // forms, surrogates and values past U+10FFFF), as the Unicode standard's table of well-formed bytes.
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (int k = 1; k < len; ++k, ++j) {
            if (j >= s.size()) break;
            const auto cb = static_cast<unsigned char>(s[j]);
            if (cb < (k == 1 ? lo : 0x80) || cb > (k == 1 ? hi : 0xBF)) break;
            c = (c << 6) | (cb & 0x3F);
        }
        if (j - i != static_cast<size_t>(len)) {
            out += kReplacement;  // the bytes read so far are one bad subpart; resume at the offending byte
            i = j;
            continue;
        }
        appendUTF16(out, c);
        i = j;
    }
    return out;
}

std::string FromUTF16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        base::AppendUTF8(out, c);
    }
    return out;
}

}  // namespace korvane::platform
