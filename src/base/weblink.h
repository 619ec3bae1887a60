// Links that come from outside (the sign-in page the service names) on their way to a browser: whether they
// are web pages at all, and which host they lead to, so a person can see where they are sent.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>

namespace korvane::base {

struct WebLink {
    std::string URL;     // the link with its scheme in lower case
    std::string Scheme;  // "https", "http", any other, or empty when the link names none
    std::string Host;    // the host after "//", without user information or port; empty when there is none
};

// Parses a link as a URL. Errors: "parse %q: invalid control character in URL", "parse %q: invalid URL
// escape" (a "%" not followed by two hex digits), "parse %q: missing protocol scheme" (a leading ":"),
// "parse %q: invalid character %q in host name" (a blank, "{", "|", "\\"… in the authority).
Result<WebLink> ParseWebLink(std::string_view text);

// Whether the link is a web page: scheme http or https, and a host that a name can be (at most 253 bytes).
bool IsWebPage(const WebLink& link);

}  // namespace korvane::base
