// Reading web addresses that come from outside (the service's sign-in link).
#pragma once

#include <string_view>

namespace korvane::base {

// The host of an address that begins with "http://" or "https://" (exact, lower-case prefixes): the
// authority without user information and port, IPv6 literals kept in their brackets.
// "https://user@sign-in.example.com:8443/device?x" → "sign-in.example.com". Empty when the address has
// another scheme, no host, or a host that cannot be one (blanks, control characters, over 253 bytes).
std::string_view WebHost(std::string_view url);

}  // namespace korvane::base
