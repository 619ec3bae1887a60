/*
 * Formats an Endpoint for display, pipe paths and URLs, and parses endpoint text written by a
 * user. Bare paths are recognised before any scheme is looked for, and each known scheme then has
 * its address normalised.
 */
#include "ipc/endpoint.h"

#include "base/gofmt.h"

namespace korvane::ipc {

std::string Endpoint::String() const { return scheme + ":" + addr; }

// The prefix is added whatever the scheme.
std::string Endpoint::PipePath() const { return R"(\\.\pipe\)" + addr; }

std::string Endpoint::BaseURL() const {
    return scheme == SchemeTCP ? "http://" + addr : std::string("http://korvaned");
}

base::Result<Endpoint> ParseEndpoint(std::string_view text) {
    text = base::TrimSpace(text);
    if (text.empty()) return base::New("empty endpoint");
    // Checked before looking for a colon, so "\\.\pipe\x" becomes a unix path, not a pipe.
    if (text.starts_with("/") || text.starts_with(R"(\\)")) return Endpoint{Scheme(SchemeUnix), std::string(text)};

    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size())
        return base::Errorf("invalid endpoint {}: want scheme:address", base::Quote(text));
    std::string_view scheme = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    if (rest.starts_with("//")) rest.remove_prefix(2);

    if (scheme == SchemeTCP) return Endpoint{Scheme(SchemeTCP), std::string(rest)};
    if (scheme == SchemeUnix) {
        // Appended, not inserted at the front: GCC 12 at -O3 warns falsely (-Wrestrict) about the latter.
        std::string path;
        // A relative path is made absolute at the root: "run.sock" becomes "/run.sock".
        if (!rest.starts_with("/")) path += '/';
        path += rest;
        return Endpoint{Scheme(SchemeUnix), path};
    }
    if (scheme == SchemeNpipe) {
        // Seven is the length of ".\pipe\".
        if (rest.starts_with(R"(.\pipe\)")) rest.remove_prefix(7);
        return Endpoint{Scheme(SchemeNpipe), std::string(rest)};
    }
    // Scheme names are compared exactly, so "TCP" and a drive letter such as "C" land here.
    return base::Errorf("unsupported endpoint scheme {}", base::Quote(scheme));
}

}  // namespace korvane::ipc
