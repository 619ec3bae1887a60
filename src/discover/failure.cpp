/*
 * Sorts errors and status texts into the kinds that user-facing programs word differently, and
 * trims error texts for display. Classify tests the kinds in a fixed order, so an error that
 * matches several gets the earliest.
 */
#include "discover/failure.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "discover/discover.h"
#include "ipc/dial.h"
#include "ipc/errors.h"
#include "ipc/records.h"
#include "platform/privatedir.h"

#include <algorithm>
#include <initializer_list>

namespace korvane::discover {

Failure Classify(const base::Error& err) {
    if (!err) return Failure::None;
    // Checked before every other kind, so a refusal that also wraps ErrUnreachable or is an
    // ipc::Error still counts as AccessDenied.
    if (base::Is(err, ErrAccessDenied) || ipc::IsAccessDenied(err)) return Failure::AccessDenied;
    if (base::Is(err, ipc::ErrUnreachable)) return Failure::Unreachable;
    if (base::As<ipc::Error>(err)) return Failure::Service;
    if (base::Is(err, platform::ErrUnsafeDir)) return Failure::UnsafeDir;
    return Failure::Other;
}

StateFailure ClassifyState(std::string_view lastError) {
    const std::string t = base::AsciiLower(lastError);
    auto has = [&](std::initializer_list<std::string_view> parts) {
        return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return t.find(p) != std::string::npos; });
    };
    // Session phrases are tested before network ones: "Not signed in: timeout" lower-cases to text
    // containing both and gives SessionExpired.
    if (has({"sign in again", "not signed in"})) return StateFailure::SessionExpired;
    if (has({"no nodes", "no_nodes"})) return StateFailure::NoNodes;
    if (has({"network is unreachable", "no such host", "connection refused", "timeout"})) return StateFailure::Network;
    return StateFailure::Other;
}

std::string Capitalise(std::string_view text) {
    // Only the first ": " is considered: "a: b: c" drops "a" and gives "B: c".
    if (auto colon = text.find(": "); colon != std::string_view::npos) {
        if (text.substr(0, colon).find(' ') == std::string_view::npos) text.remove_prefix(colon + 2);
    }
    return base::UpperFirst(text);
}

}  // namespace korvane::discover
