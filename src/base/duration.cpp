/*
 * Parses Go-style duration text into nanoseconds: an optional sign, then one or more
 * number-and-unit terms whose values are summed. Each term's whole digits build an unsigned
 * integer with an overflow flag, and its fraction builds a double. unitOf maps the unit text to
 * nanoseconds per unit. Every error message quotes the whole input through Quote.
 */
#include "base/duration.h"

#include "base/gofmt.h"

#include <cstdint>
#include <limits>
#include <string>

namespace korvane::base {

namespace {

// Nanoseconds per unit; the micro sign U+00B5 and the Greek mu U+03BC both spell microseconds.
// Zero means unknown, which ParseDuration reports as an unknown unit.
int64_t unitOf(std::string_view u) {
    if (u == "ns") return 1;
    if (u == "us" || u == "\u00B5s" || u == "\u03BCs") return 1000;
    if (u == "ms") return 1000000;
    if (u == "s") return 1000000000;
    if (u == "m") return 60LL * 1000000000;
    if (u == "h") return 3600LL * 1000000000;
    return 0;
}

}  // namespace

Result<std::chrono::nanoseconds> ParseDuration(std::string_view text) {
    const std::string quoted = Quote(text);
    auto invalid = [&] { return Errorf("time: invalid duration {}", quoted); };
    std::string_view s = text;
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // Only a bare "0", after any sign, is accepted without a unit; "00" or "0.0" go through the
    // loop and still need one.
    if (s == "0") return std::chrono::nanoseconds(0);
    if (s.empty()) return invalid();
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t total = 0;
    while (!s.empty()) {
        // The whole part, then an optional fraction: at least one digit in all.
        uint64_t whole = 0;
        size_t i = 0;
        bool overflow = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            // Flags an overflowing whole part instead of stopping, so all the digits are still
            // consumed; "99999999999999999999s" sets the flag and is reported as invalid.
            if (whole > (kMax - 9) / 10) overflow = true;
            whole = whole * 10 + static_cast<uint64_t>(s[i] - '0');
        }
        size_t digits = i;
        double frac = 0, scale = 1;
        if (i < s.size() && s[i] == '.') {
            for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
                scale /= 10;
                frac += (s[i] - '0') * scale;
                ++digits;
            }
        }
        // "s" or ".s" has no digit at all and is invalid, while "5.s" and ".5s" each have one and
        // pass.
        if (digits == 0 || overflow) return invalid();
        size_t u = i;
        while (u < s.size() && s[u] != '.' && (s[u] < '0' || s[u] > '9')) ++u;
        std::string_view unitText = s.substr(i, u - i);
        if (unitText.empty()) return Errorf("time: missing unit in duration {}", quoted);
        int64_t unit = unitOf(unitText);
        if (unit == 0) {
            return Errorf("time: unknown unit {} in duration {}", Quote(unitText), quoted);
        }
        if (whole > kMax / static_cast<uint64_t>(unit)) return invalid();
        // The fraction is scaled in double and truncated: for 1.5h this is 1*3600e9 + 0.5*3600e9 =
        // 5400e9 ns.
        uint64_t v = whole * static_cast<uint64_t>(unit) + static_cast<uint64_t>(frac * static_cast<double>(unit));
        // Each term and the running sum must stay within int64's maximum, so the final cast cannot
        // wrap.
        if (v > kMax || total > kMax - v) return invalid();
        total += v;
        s.remove_prefix(u);
    }
    int64_t n = static_cast<int64_t>(total);
    // total is at most INT64_MAX, so negating it stays in range; the most negative int64 itself
    // cannot be produced.
    return std::chrono::nanoseconds(neg ? -n : n);
}

}  // namespace korvane::base
