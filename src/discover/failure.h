// What kind of failure an error is, for the programs that word it for people: both keep their own sentences
// and decide by the same rules here.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>

namespace korvane::discover {

enum class Failure {
    None,          // no error
    AccessDenied,  // a service listens but refuses this account (ErrAccessDenied, checked first)
    Unreachable,   // nothing answers (ipc::ErrUnreachable)
    Service,       // the service answered with an error record (base::As<ipc::Error> finds it)
    UnsafeDir,     // a directory another account can change (platform::ErrUnsafeDir)
    Other,         // anything else: worded by its own text
};

Failure Classify(const base::Error& err);

// What a status's LastError says went wrong, by the phrases it contains (ASCII case ignored), first match
// wins: "sign in again"/"not signed in", "no nodes"/"no_nodes", then "network is unreachable", "no such
// host", "connection refused" or "timeout".
enum class StateFailure { SessionExpired, NoNodes, Network, Other };

StateFailure ClassifyState(std::string_view lastError);

// An error text made presentable: a one-word prefix before the first ": " ("dial: refused" → "refused") is
// dropped, while a prefix with a blank ("sign-in failed: x") stays; then the first character, of any
// script, is upper-cased ("é…" → "É…"). Empty stays empty.
std::string Capitalise(std::string_view text);

}  // namespace korvane::discover
