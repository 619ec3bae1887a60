/*
 * Turns errors and status text into the sentences the window shows. Friendly checks an error in a
 * fixed order: access refused, service unreachable, a service error record (worded by forCode from
 * its code), an unsafe folder, and anything else. FriendlyState matches phrases in a status's
 * LastError instead. capitalise is the last resort for both paths, so raw text that reaches the
 * window has at most a one-word prefix removed and its first letter raised.
 */
#include "gui/app/errors.h"

#include "discover/discover.h"
#include "gui/app/website.h"
#include "ipc/dial.h"
#include "ipc/endpoint.h"
#include "ipc/records.h"
#include "platform/privatedir.h"
#include "platform/texts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvane::gui::app {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The second line is the platform's sign-out text followed directly by the reinstall advice, so
// that text supplies any spacing between the two.
std::string twoLines(std::string_view first) {
    return fmt::format("{}\n{}or reinstall Korvane to repair its permissions.", first, platform::SignOutAndBackIn());
}

// Codes with a constant sentence come from the table. Unauthorized and UpdateFailed build their
// text at call time. Any other code shows the record's own message through capitalise.
std::string forCode(const ipc::Error& e) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> fixed{{
        {ipc::code::Conflict, "Korvane is busy with another request. Try again in a moment."},
        {ipc::code::NoUpdate, "You're already on the newest version."},
        {ipc::code::RateLimited, "Too many requests. Wait a moment and try again."},
        {ipc::code::EngineError, "Couldn't bring the tunnel up. Check Settings for details."},
        {ipc::code::LoginDenied, "The sign-in was declined in the browser."},
        {ipc::code::NotSignedIn, "You're not signed in."},
        {ipc::code::LoginExpired, "That sign-in request expired. Start a new one."},
        {ipc::code::InternalError, "Something went wrong inside Korvane."},
        {ipc::code::UpstreamError, "Can't reach Korvane right now. Check your internet connection."},
        {ipc::code::DaemonStopping, "Korvane is shutting down."},
        {ipc::code::NoNodesAvailable, "No servers are available right now. Try again in a moment."},
    }};
    // A linear scan over eleven pairs; the first matching code wins.
    for (const auto& [code, sentence] : fixed) {
        if (e.Code == code) return std::string(sentence);
    }
    if (e.Code == ipc::code::Unauthorized) return twoLines("This app doesn't have permission to control Korvane.");
    if (e.Code == ipc::code::UpdateFailed) {
        return fmt::format("The update couldn't be installed. Download the latest version from {}.", Website());
    }
    return capitalise(e.Message);
}

}  // namespace

std::string Friendly(const base::Error& err) {
    if (!err) return {};
    // Access refusal is tested before reachability and before the record cast, so a refusal
    // carried inside a service error still gets the access sentence.
    if (base::Is(err, discover::ErrAccessDenied) || ipc::IsAccessDenied(err)) {
        return twoLines("Korvane's background service is running, but this account isn't allowed to control it.");
    }
    if (base::Is(err, ipc::ErrUnreachable)) return std::string(text::NotRunning);
    if (const auto* e = base::As<ipc::Error>(err)) return forCode(*e);
    if (base::Is(err, platform::ErrUnsafeDir)) {
        return fmt::format("Korvane won't use a folder that another account can change ({}). {}", err,
                           platform::UnsafeDirAdvice());
    }
    return capitalise(err.Text());
}

// The text is lower-cased once, so every phrase below matches regardless of case.
std::string FriendlyState(std::string_view text) {
    if (text.empty()) return {};
    std::string t = lower(text);
    auto has = [&](std::initializer_list<std::string_view> parts) {
        return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return t.find(p) != std::string::npos; });
    };
    // The checks run in order, so "Not signed in: timeout" reports the expired session, not the
    // network. Non-empty text that matches nothing gets the generic sentence.
    if (has({"sign in again", "not signed in"})) return "Your session expired. Sign in again.";
    if (has({"no nodes", "no_nodes"})) return "No servers were available.";
    if (has({"network is unreachable", "no such host", "connection refused", "timeout"})) {
        return "Couldn't reach the network.";
    }
    return "The connection failed.";
}

std::string capitalise(std::string_view text) {
    if (text.empty()) return {};
    // The prefix is dropped only when it has no space. "dial: refused" becomes "Refused", while
    // "connection refused: eof" keeps its words and becomes "Connection refused: eof".
    if (auto pos = text.find(": "); pos != std::string_view::npos && text.substr(0, pos).find(' ') == std::string_view::npos) {
        text.remove_prefix(pos + 2);
    }
    std::string out(text);
    // Only the first byte is raised.
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

}  // namespace korvane::gui::app
