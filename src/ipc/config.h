// The service's configuration document: a JSON object of sections, each a JSON object. It belongs to the
// service; the programs read it whole and change single keys, and every other section and key passes
// through untouched (Json keeps key order).
#pragma once

#include "base/error.h"
#include "ipc/json.h"

#include <string>
#include <string_view>

namespace korvane::ipc {

using Config = Json;

namespace config {
inline constexpr std::string_view VPN = "vpn";              // section
inline constexpr std::string_view Country = "country";      // vpn: default location, "" = fastest
inline constexpr std::string_view AutoConnect = "auto_connect";
inline constexpr std::string_view AutoReconnect = "auto_reconnect";
inline constexpr std::string_view Update = "update";        // section; missing = no update checks
inline constexpr std::string_view Check = "check";          // update: check for new versions
}  // namespace config

// The data of a configuration reply: a JSON object, kept as it came (empty data is the empty document).
// Errors: the parser's, or "cannot read <type> into the configuration document".
base::Result<Config> DecodeConfig(std::string_view data);

// Whether the document has `section` as a JSON object.
bool HasSection(const Config& doc, std::string_view section);
// A key of a section; a missing section or key, or a value of another type, reads as "" or false.
std::string ConfigString(const Config& doc, std::string_view section, std::string_view key);
bool ConfigBool(const Config& doc, std::string_view section, std::string_view key);

// A patch changing one key of one section: {"section": {"key": value}}.
Config ConfigPatch(std::string_view section, std::string_view key, Json value);

}  // namespace korvane::ipc
