// Finding the service: the endpoint a user named, or the first candidate layout whose endpoint answers, telling
// apart "nothing listens there" from "a service listens but refuses this user"; and the access token that a
// TCP endpoint demands.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "ipc/dial.h"
#include "ipc/endpoint.h"
#include "paths/layout.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::discover {

// A service listens at an endpoint but does not let this account connect:
// "korvaned is running but refused this user".
extern const base::Error ErrAccessDenied;

struct Found {
    ipc::Endpoint Endpoint;          // the endpoint to use
    paths::Layout Layout;            // the layout it belongs to
    std::vector<std::string> Tried;  // the endpoint texts tried, in order
};

// With a non-empty `endpoint` (a user's flag): parses it and returns it with paths::Default() as layout and
// itself as the only text tried, without connecting; a text that does not parse fails with the parse error.
// Otherwise tries paths::Candidates() in order, skipping layouts whose endpoint does not parse, and returns
// the first whose endpoint accepts a connection. The runtime directory of the user's own layout (where
// another user could have got first, as with /tmp/korvane-<uid>) is trusted only when
// platform::EnsurePrivateDir accepts it (it creates it when missing); otherwise that layout is not even
// connected to. When none answers, fails with
//   the first unsafe directory ("unsafe directory <dir>: <why>", wrapping platform::ErrUnsafeDir), else
//   "korvaned is running but refused this user (<first refusing endpoint>)" wrapping ErrAccessDenied when
//   some endpoint refused this user, else
//   "korvaned is not reachable (tried <endpoints, comma separated>)" wrapping ipc::ErrUnreachable.
// Once ctx ends, every remaining candidate fails at once, so the outcome is the second error.
base::Result<Found> Find(const base::Context& ctx, std::string_view endpoint);

// Find that, when it connected to the endpoint it returns, hands that connection over in `open` instead of
// closing it, so that a one-shot caller's first request needs no second connect. Results and errors are
// Find's; `open` stays empty for a named endpoint (nothing is connected to then).
base::Result<Found> Find(const base::Context& ctx, std::string_view endpoint, std::optional<ipc::Conn>& open);

// Whether discovery may connect to `layout` at all: for a "user" layout, platform::EnsurePrivateDir of its
// runtime directory (an error wrapping platform::ErrUnsafeDir when another user owns it or can write to
// it); every other layout passes, and so does a directory that cannot be created (nothing listens there).
base::Error Vet(const paths::Layout& layout);

// Whether `endpoint` parses and something accepts a connection there (within 500 ms).
bool Reachable(const base::Context& ctx, std::string_view endpoint);

// The access token for `endpoint`: empty unless its scheme is "tcp"; then KORVANE_TOKEN when set; else the
// content of layout.State("ipc.token") trimmed of white space, either the token itself or, when it begins
// with "{", a JSON object whose "token" holds it. An unreadable file, a JSON text that does not decode, or
// an object without a text "token" gives the empty token.
std::string Token(const ipc::Endpoint& endpoint, const paths::Layout& layout);

}  // namespace korvane::discover
