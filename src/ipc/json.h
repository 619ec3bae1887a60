// The JSON value type of the control plane: an object keeps its keys in the order they were written or read,
// so that documents pass through untouched.
#pragma once

#include "base/error.h"
#include "base/json.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace korvane::ipc {

using Json = nlohmann::ordered_json;

// Parses one JSON value, no deeper than base::kMaxJSONDepth (base::ParseJSON). With `trailing` false,
// anything but white space after the value is an error; with it true, whatever follows the first value is
// ignored.
inline base::Result<Json> ParseJSON(std::string_view text, bool trailing = false) {
    return base::ParseJSON(text, trailing);
}

// Compact text of a value; invalid UTF-8 in strings is replaced by U+FFFD instead of failing.
std::string DumpJSON(const Json& j);

// The library's error text without its "[json.exception…] " prefix.
inline std::string JSONErrorText(const std::exception& e) { return base::JSONErrorText(e); }

}  // namespace korvane::ipc
