// The parts of discovery below Find and Token, as functions of their inputs.
#pragma once

#include "discover/discover.h"
#include "platform/env.h"

#include <chrono>
#include <functional>

namespace korvane::discover {

// How long one probe may take.
inline constexpr std::chrono::milliseconds kProbeTimeout{500};

// Opens a connection to `addr` over `scheme` under a child of ctx that ends after kProbeTimeout, and closes it
// at once; sends nothing. Returns the connection's failure, if any.
base::Error probe(const base::Context& ctx, std::string_view scheme, std::string_view addr);

// The connection a probe opens, left open.
base::Result<ipc::Conn> dialProbe(const base::Context& ctx, std::string_view scheme, std::string_view addr);

// Whether a probe's failure means the endpoint refused this user (permission denied on connect).
bool accessDenied(const base::Error& err);

using Prober = std::function<base::Error(const base::Context&, std::string_view scheme, std::string_view addr)>;

// Whether a candidate layout may be connected to at all: an error wrapping platform::ErrUnsafeDir when not.
using Guard = std::function<base::Error(const paths::Layout&)>;

// Find over given candidates; `fallback` gives the layout of an explicit endpoint, `guard` (when set)
// vets each candidate before it is probed.
base::Result<Found> find(const base::Context& ctx, std::string_view endpoint,
                         const std::vector<paths::Layout>& candidates,
                         const std::function<paths::Layout()>& fallback, const Prober& probe,
                         const Guard& guard = {});

// The token in a token file's content: trimmed of white space; a text beginning with "{" is a JSON object
// whose "token" holds it (empty when it does not decode or has no text "token").
std::string tokenFrom(std::string_view content);

// Token with a given environment.
std::string token(const ipc::Endpoint& endpoint, const paths::Layout& layout, const platform::EnvView& env);

}  // namespace korvane::discover
