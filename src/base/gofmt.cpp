/*
 * Reproduces Go's %q quoting and its time.Duration printing. Quote decodes one rune at a time with
 * DecodeRune. It escapes quotes, backslashes and C escapes by name, copies printable runes byte
 * for byte, and writes everything else as a hex escape sized to the code point. FormatDuration
 * uses a single unit below one second and an h/m/s form above; fmtFrac first peels the fractional
 * digits off the same integer that is printed afterwards. TrimSpace returns a view into the
 * caller's text, valid only while that text lives.
 */
#include "base/gofmt.h"

#include "base/utf8.h"

#include <cstdint>

namespace korvane::base {
namespace {

// Printable in Go's sense, closely enough for the texts this system quotes: letters, marks, numbers,
// punctuation, symbols and the ASCII space; not controls, format characters, separators or private use.
bool isPrint(char32_t r) {
    // C0 controls and DEL; everything else below DEL is printable ASCII, space included.
    if (r < 0x20 || r == 0x7F) return false;
    if (r < 0x7F) return true;
    // C1 controls and the soft hyphen.
    if (r < 0xA0 || r == 0xAD) return false;
    if (r == 0x061C || r == 0x180E || (r >= 0x200B && r <= 0x200F) || (r >= 0x2028 && r <= 0x202E)) return false;
    if ((r >= 0x2060 && r <= 0x206F) || r == 0xFEFF || (r >= 0xFFF9 && r <= 0xFFFB)) return false;
    // Private-use area of the BMP; every code point from U+F0000 upward is rejected, which covers
    // the two supplementary private-use planes.
    if ((r >= 0xE000 && r <= 0xF8FF) || r >= 0xF0000) return false;
    // Non-ASCII spaces count as separators and are escaped.
    if (r == 0x3000 || r == 0x1680 || (r >= 0x2000 && r <= 0x200A) || r == 0x205F) return false;
    // Matches the last two code points of every plane (U+FFFE, U+FFFF, U+1FFFE and so on), which
    // are noncharacters.
    if ((r & 0xFFFE) == 0xFFFE) return false;
    return true;
}

void appendHex(std::string& out, uint32_t v, int digits) {
    static constexpr char hex[] = "0123456789abcdef";
    // Writes exactly `digits` hex digits, most significant first and zero-padded: v=0xAD with
    // digits=4 gives "00ad".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(v >> shift) & 0xF];
}

}  // namespace

std::string Quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size();) {
        char32_t r = 0;
        size_t n = DecodeRune(s.substr(i), r);
        // A zero length marks an undecodable byte: only that single byte is escaped and the scan
        // advances by one, as in the "\xc3" case.
        if (n == 0) {
            out += "\\x";
            appendHex(out, static_cast<unsigned char>(s[i]), 2);
            ++i;
            continue;
        }
        switch (r) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            default:
                if (isPrint(r)) {
                    // Copies the input's original bytes for the rune rather than re-encoding it.
                    out.append(s.substr(i, n));
                } else if (r < 0x20 || r == 0x7F) {
                    out += "\\x";
                    appendHex(out, r, 2);
                } else if (r < 0x10000) {
                    out += "\\u";
                    appendHex(out, r, 4);
                } else {
                    out += "\\U";
                    appendHex(out, r, 8);
                }
        }
        i += n;
    }
    out += '"';
    return out;
}

namespace {

// Go's fmtFrac: the fraction of v below `prec` decimal digits, trailing zeros dropped, with its point.
std::string fmtFrac(uint64_t& v, int prec) {
    std::string digits;
    bool print = false;
    // Always divides v by 10 prec times, even past the last printed digit, so the caller's v is
    // left holding the whole part.
    for (int i = 0; i < prec; ++i) {
        uint64_t digit = v % 10;
        print = print || digit != 0;
        // Digits come out lowest first and are prepended; print stays false through trailing
        // zeros, so 500 with prec 3 yields ".5".
        if (print) digits.insert(digits.begin(), static_cast<char>('0' + digit));
        v /= 10;
    }
    return print ? "." + digits : std::string();
}

}  // namespace

std::string FormatDuration(std::chrono::nanoseconds d) {
    int64_t ns = d.count();
    bool neg = ns < 0;
    // Gets the magnitude without negating INT64_MIN: -(ns+1) fits in int64, and adding 1 after the
    // cast gives 2^63 for the minimum.
    uint64_t u = neg ? static_cast<uint64_t>(-(ns + 1)) + 1 : static_cast<uint64_t>(ns);
    std::string out;
    // Below one second a single unit is used, and prec is how many low digits form the fraction:
    // for 1500ns, prec is 3, fmtFrac returns ".5" and leaves u=1, giving "1.5µs".
    if (u < 1'000'000'000ULL) {
        if (u == 0) return "0s";
        int prec = 0;
        std::string unit;
        if (u < 1'000ULL) {
            unit = "ns";
        } else if (u < 1'000'000ULL) {
            prec = 3;
            unit = "\xC2\xB5s";  // µs
        } else {
            prec = 6;
            unit = "ms";
        }
        std::string frac = fmtFrac(u, prec);
        out = std::to_string(u) + frac + unit;
    } else {
        // From one second up, the nine nanosecond digits become the fraction of the seconds,
        // leaving u in whole seconds.
        std::string frac = fmtFrac(u, 9);
        out = std::to_string(u % 60) + frac + "s";
        u /= 60;
        if (u > 0) {
            // Minutes and hours are prefixed only when nonzero, but the seconds stay once minutes
            // appear, so 60s prints "1m0s". Hours are not split further, so 100h prints
            // "100h0m0s".
            out = std::to_string(u % 60) + "m" + out;
            u /= 60;
            if (u > 0) out = std::to_string(u) + "h" + out;
        }
    }
    return neg ? "-" + out : out;
}

std::string_view TrimSpace(std::string_view s) {
    constexpr std::string_view ws = " \t\n\v\f\r";
    auto b = s.find_first_not_of(ws);
    // Empty input, or input made only of white space, gives an empty view.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

}  // namespace korvane::base
