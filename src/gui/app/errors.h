// Errors and service states worded for people. No raw error text reaches the window: everything shown in
// Error or LinkDetail passes through Friendly, and a status's LastError through FriendlyState.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>

namespace korvane::gui::app {

// One or two sentences for an error; empty for none. Access refused and the service not running have their
// own sentences; a service error is worded by its code (its message, capitalised, for unknown codes);
// anything else is its own text, capitalised.
std::string Friendly(const base::Error& err);

// One sentence for the LastError text of a status, by the phrases it contains (case ignored); empty for empty.
std::string FriendlyState(std::string_view text);

// Drops a one-word prefix before the first ": " ("dial: refused" → "refused") and upper-cases the first
// character of what remains, of any script (discover::Capitalise).
std::string capitalise(std::string_view text);

// Sentences the controller shows.
namespace text {
inline constexpr std::string_view Starting = "Starting…";
inline constexpr std::string_view Looking = "Looking for the Korvane background service…";
inline constexpr std::string_view LostLink = "Lost the connection to Korvane's background service.";
inline constexpr std::string_view NotRunning = "Korvane's background service isn't running.";
inline constexpr std::string_view LoginDenied = "The sign-in was declined in the browser.";
inline constexpr std::string_view LoginFailed = "Sign-in couldn't be completed. Try again.";
inline constexpr std::string_view LoginExpired = "That sign-in request expired. Start a new one.";
inline constexpr std::string_view BrowserCopyLink = "Couldn't open your browser. Copy the link below instead.";
inline constexpr std::string_view LocationsFailed = "Couldn't load locations. Check your connection and try again.";
inline constexpr std::string_view UpToDate = "You're on the newest version.";
inline constexpr std::string_view Installing = "Installing. Korvane will be back in a moment.";
inline constexpr std::string_view FinishByRunning = "Update installed. Finish it by running:";
inline constexpr std::string_view AfterRestart = "Update installed. It takes effect after a restart.";
inline constexpr std::string_view AutoReconnectPrefix = "Auto-reconnect: ";
}  // namespace text

}  // namespace korvane::gui::app
