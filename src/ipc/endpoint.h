// Where the service listens, as a user writes it ("npipe:korvaned", "tcp:127.0.0.1:7373", "unix:/run/x.sock").
#pragma once

#include "base/error.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::ipc {

// The transport of an endpoint: "npipe" (Windows named pipe), "tcp" or "unix" (Unix-domain socket).
using Scheme = std::string;
inline constexpr std::string_view SchemeNpipe = "npipe";
inline constexpr std::string_view SchemeTCP = "tcp";
inline constexpr std::string_view SchemeUnix = "unix";

struct Endpoint {
    Scheme scheme;
    // npipe: the pipe's name without the \\.\pipe\ prefix; tcp: "host:port"; unix: a path.
    std::string addr;

    // "scheme:addr", the form shown to users and used in error texts.
    std::string String() const;
    // \\.\pipe\ followed by the address.
    std::string PipePath() const;
    // "http://" + addr for tcp; "http://korvaned" (a placeholder host, never resolved) otherwise.
    std::string BaseURL() const;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// Parses an endpoint text. Surrounding white space is ignored; a text starting with "/" or two backslashes
// is a unix path; otherwise "scheme:address" with an optional "//" after the colon, the npipe address
// optionally prefixed by ".\pipe\". Errors: "empty endpoint", "invalid endpoint %q: want scheme:address",
// "unsupported endpoint scheme %q".
base::Result<Endpoint> ParseEndpoint(std::string_view text);

}  // namespace korvane::ipc
