/*
 * Reads and builds the service's configuration document. DecodeConfig accepts only a JSON object,
 * and the getters find section then key through lookup, which requires the section to be an
 * object. A missing section, a missing key or a value of the wrong type reads as "" or false.
 * ConfigPatch builds a one-key object for a change.
 */
#include "ipc/config.h"

namespace korvane::ipc {
namespace {

const Json* lookup(const Config& doc, std::string_view section, std::string_view key) {
    if (!HasSection(doc, section)) return nullptr;
    const Json& s = doc.at(std::string(section));
    auto it = s.find(std::string(key));
    return it == s.end() ? nullptr : &*it;
}

}  // namespace

base::Result<Config> DecodeConfig(std::string_view data) {
    // Empty reply data becomes the empty object rather than a parse error.
    if (data.empty()) return Config::object();
    auto doc = ParseJSON(data);
    if (!doc) return doc.error();
    // A valid reply of another type, such as an array or null, is refused here, so every returned
    // document is an object.
    if (!doc->is_object()) return base::Errorf("cannot read {} into the configuration document", doc->type_name());
    return std::move(*doc);
}

bool HasSection(const Config& doc, std::string_view section) {
    if (!doc.is_object()) return false;
    auto it = doc.find(std::string(section));
    // A section present but not an object counts as missing, so lookup only ever calls find on an
    // object.
    return it != doc.end() && it->is_object();
}

std::string ConfigString(const Config& doc, std::string_view section, std::string_view key) {
    auto v = lookup(doc, section, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool ConfigBool(const Config& doc, std::string_view section, std::string_view key) {
    auto v = lookup(doc, section, key);
    // Only a real JSON true reads as true; the string "true", a number or a missing key all give
    // false.
    return v && v->is_boolean() && v->get<bool>();
}

Config ConfigPatch(std::string_view section, std::string_view key, Json value) {
    Config patch = Config::object();
    // The section is set to a fresh object first, so the patch holds exactly one key:
    // {"vpn":{"auto_reconnect":true}}.
    patch[std::string(section)] = Json::object();
    patch[std::string(section)][std::string(key)] = std::move(value);
    return patch;
}

}  // namespace korvane::ipc
