// Reading JSON that comes from outside the process: replies, events, request bodies, files. Every decoder
// parses through here, so no document can nest deeper than a record ever does; the library's own tree
// walks (copies, dumps, comparisons) recurse once per level and would otherwise run off the stack.
#pragma once

#include "base/error.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace korvane::base {

// Objects and arrays inside one another, counting the outermost: far more than any record of ours needs.
inline constexpr size_t kMaxJSONDepth = 64;

// A document nested deeper than kMaxJSONDepth: "JSON nested deeper than 64 levels".
extern const Error ErrJSONTooDeep;

// Parses one JSON value. With `trailing` false, anything but white space after the value is an error; with
// it true, whatever follows the first value is ignored. Errors: the parser's text without its
// "[json.exception…] " prefix, or ErrJSONTooDeep.
Result<nlohmann::ordered_json> ParseJSON(std::string_view text, bool trailing = false);

// The text of a JSON library exception without its "[json.exception…] " prefix.
std::string JSONErrorText(const std::exception& e);

}  // namespace korvane::base
