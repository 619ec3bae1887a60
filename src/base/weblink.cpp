#include "base/weblink.h"

#include "base/ascii.h"
#include "base/gofmt.h"

#include <cctype>

namespace korvane::base {

namespace {

// What may stand in a URL's host (and port) as it is written: letters, digits, non-ASCII bytes and the
// punctuation URLs allow there. A blank, "{", "|", "\\", "^" or "`" there is not a host at all.
bool hostChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) ||
           std::string_view("-._~!$&'()*+,;=:[]<>\"%").find(c) != std::string_view::npos;
}

}  // namespace

Result<WebLink> ParseWebLink(std::string_view text) {
    auto fail = [text](std::string_view why) { return Errorf("parse {}: {}", Quote(text), why); };
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return fail("invalid control character in URL");
    }
    auto hex = [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && (i + 2 >= text.size() || !hex(text[i + 1]) || !hex(text[i + 2]))) {
            return fail("invalid URL escape");
        }
    }
    WebLink link;
    std::string_view rest = text;
    // scheme ":" — a letter first, then letters, digits, "+", "-", "."; without one there is no scheme.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = std::isalpha(static_cast<unsigned char>(c)) != 0;
        if (alpha || (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))) {
            continue;
        }
        if (c == ':') {
            if (i == 0) return fail("missing protocol scheme");
            link.Scheme = AsciiLower(text.substr(0, i));
            rest = text.substr(i + 1);
        }
        break;
    }
    link.URL = link.Scheme + std::string(text.substr(link.Scheme.size()));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        // The user information ends at the authority's last "@": "a@b@host" is a user "a@b" at "host".
        if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
        for (char c : host) {
            if (!hostChar(c)) return fail(fmt::format("invalid character {} in host name", Quote(std::string(1, c))));
        }
        if (host.starts_with('[')) {
            host = host.substr(0, host.find(']') + 1);
            if (host.size() <= 2) host = {};
        } else {
            host = host.substr(0, host.find(':'));
        }
        link.Host = std::string(host);
    }
    return link;
}

bool IsWebPage(const WebLink& link) {
    return (link.Scheme == "https" || link.Scheme == "http") && !link.Host.empty() && link.Host.size() <= 253;
}

}  // namespace korvane::base
