/*
 * Maps the platform's file calls onto the store's errors. A missing file becomes ErrNotFound, and
 * writes create private parent directories before the atomic replace. Every decoding failure,
 * whether from parsing or from ReadJSON's get<T>, goes through decodeError, so its message names
 * only the base name and carries a DecodeError.
 */
#include "store/store.h"

#include "base/json.h"
#include "platform/files.h"
#include "platform/path.h"

namespace korvane::store {

const base::Error ErrNotFound = base::Sentinel("not found");

base::Result<std::string> ReadFile(const std::string& path) {
    auto data = platform::ReadWholeFile(path);
    // Only a not-exist error is renamed; other read errors pass through unchanged.
    if (!data && base::Is(data.error(), platform::ErrNotExist)) return ErrNotFound;
    return data;
}

base::Error WriteFile(const std::string& path, std::string_view data, unsigned perm) {
    if (auto err = platform::MakePrivateDirs(platform::PathText(platform::FilePath(path).parent_path())))
        return err;
    return platform::WriteFileAtomic(path, data, perm);
}

base::Error WriteJSON(const std::string& path, const nlohmann::ordered_json& value, unsigned perm) {
    std::string text;
    try {
        // dump throws on strings that are not valid UTF-8, so the exception is caught and returned
        // as an error.
        text = value.dump(2);
    } catch (const std::exception& e) {
        return base::Errorf("json: {}", e.what());
    }
    return WriteFile(path, text, perm);
}

namespace {
base::Error decodeError(const std::string& path, std::string text) {
    std::string base = platform::PathText(platform::FilePath(path).filename());
    return base::Wrap(base::Make(DecodeError{text}), "parse {}: {}", base, text);
}
}  // namespace

namespace detail {
base::Error parseError(const std::string& path, const std::exception& e) {
    return decodeError(path, base::JSONErrorText(e));
}
}  // namespace detail

base::Result<nlohmann::ordered_json> ReadJSONValue(const std::string& path) {
    auto data = ReadFile(path);
    if (!data) return data.error();
    auto value = base::ParseJSON(*data);
    if (!value) return decodeError(path, value.error().Text());
    return std::move(*value);
}

}  // namespace korvane::store
