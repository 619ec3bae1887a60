// UTF-8 texts: encoding and decoding code points, and the Unicode-aware case mapping and white space of
// texts that can hold any character (messages, names). Codes that are ASCII by definition use base/ascii.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::base {

// Appends the UTF-8 form of code point `c` (at most U+10FFFF) to `out`.
void AppendUTF8(std::string& out, char32_t c);

// Decodes the code point at the start of `s` into `r` and returns its length in bytes; 0 (and `r` unchanged)
// when `s` is empty or does not start with valid UTF-8: a stray or missing continuation byte, an overlong
// form, a surrogate or a value past U+10FFFF.
size_t DecodeRune(std::string_view s, char32_t& r);

// The number of code points in `s`, counting each byte that starts no valid sequence as one.
size_t RuneCount(std::string_view s);

// The first `n` code points of `s` (all of it when it has fewer), counted as RuneCount does.
std::string_view FirstRunes(std::string_view s, size_t n);

// The length in bytes of the last code point of `s`: 1 for a byte that ends no valid sequence, 0 for "".
size_t LastRuneLen(std::string_view s);

// `s` with every letter mapped to its upper-case (lower-case) form by Unicode's simple case mapping ("é" →
// "É", "ß" unchanged); bytes that are not valid UTF-8 are kept as they are.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);

// `s` with its first code point upper-cased (ToUpper) and the rest unchanged.
std::string UpperFirst(std::string_view s);

// Unicode white space: \t to \r, U+0085 and the space, line and paragraph separators (U+00A0, U+2003 …).
bool IsSpace(char32_t r);

// `s` without the Unicode white space (IsSpace) at both ends.
std::string_view TrimUnicodeSpace(std::string_view s);

}  // namespace korvane::base
