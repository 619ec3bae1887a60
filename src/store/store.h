// Small files replaced atomically, and JSON documents kept in them.
#pragma once

#include "base/error.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace korvane::store {

// The file does not exist: "not found".
extern const base::Error ErrNotFound;

// A decoder's complaint about a document, found with base::As<store::DecodeError> inside "parse <file>: …".
struct DecodeError {
    std::string Message;
    std::string Text() const { return Message; }
};

// Reads a whole file. A missing file gives ErrNotFound; any other failure the system's reason.
base::Result<std::string> ReadFile(const std::string& path);

// Replaces the file at `path` atomically: the directory is created (0700, with parents) when missing, the
// data goes to a temporary ".tmp-<random>" file beside it, which is flushed to stable storage, given
// `perm` (POSIX permission bits; on Windows the file has its directory's access) and renamed over `path`;
// the directory is flushed too. On failure the first error is returned, `path` keeps its old content and no
// temporary file is left behind.
base::Error WriteFile(const std::string& path, std::string_view data, unsigned perm);

// Encodes `value` as JSON indented by two blanks (no final line break), then WriteFile.
base::Error WriteJSON(const std::string& path, const nlohmann::ordered_json& value, unsigned perm);

// Reads the file and parses it as one JSON value (base::ParseJSON: no deeper than its limit). Errors:
// ErrNotFound for a missing file, other read errors unchanged, and "parse <base name>: <decoder's text>"
// wrapping a DecodeError for a malformed or too deeply nested file.
base::Result<nlohmann::ordered_json> ReadJSONValue(const std::string& path);

// ReadJSONValue, then decodes the value into `target` through nlohmann's from_json for T. A value of the
// wrong shape is reported like a malformed file ("parse <base name>: …").
template <class T>
base::Error ReadJSON(const std::string& path, T& target);

namespace detail {
base::Error parseError(const std::string& path, const std::exception& e);
}

template <class T>
base::Error ReadJSON(const std::string& path, T& target) {
    auto value = ReadJSONValue(path);
    if (!value) return value.error();
    try {
        T decoded = value->template get<T>();
        target = std::move(decoded);
    } catch (const std::exception& e) {
        return detail::parseError(path, e);
    }
    return {};
}

}  // namespace korvane::store
