/*
 * Finds the host of an http or https address by removing, in order, the scheme, then the path,
 * query or fragment, then the user information, then the port. It returns a view into the
 * argument, so the result is valid only as long as that text is.
 */
#include "base/url.h"

namespace korvane::base {

std::string_view WebHost(std::string_view url) {
    std::string_view rest;
    for (std::string_view prefix : {"https://", "http://"}) {
        if (url.starts_with(prefix)) rest = url.substr(prefix.size());
    }
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // The user information ends at the authority's last "@": "a@b@host" is a user "a@b" at "host".
    if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.starts_with('[')) {
        auto close = host.find(']');
        // A missing "]" or an empty "[]" leaves no host.
        host = close == std::string_view::npos ? std::string_view() : host.substr(0, close + 1);
        if (host.size() <= 2) return {};
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.size() > 253) return {};
    for (unsigned char c : host) {
        if (c <= ' ' || c == 0x7F) return {};
    }
    return host;
}

}  // namespace korvane::base
