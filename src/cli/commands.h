// The builders of kvctl's commands and the pieces of their behaviour that tests reach directly.
#pragma once

#include "cli/env.h"
#include "cli/tree.h"
#include "ipc/config.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::cli {

// The root command "kvctl" with its persistent flags (bound to `e`) and every subcommand, then help and
// completion. The tree refers to `e`, which must outlive it.
std::unique_ptr<Command> newRootCmd(Env& e);

Command newStatusCmd(Env& e);
Command newConnectCmd(Env& e);
Command newDisconnectCmd(Env& e);
Command newLocationsCmd(Env& e);
Command newLoginCmd(Env& e);
Command newLogoutCmd(Env& e);
Command newSetCmd(Env& e);
Command newUpdateCmd(Env& e);
Command newAccountCmd(Env& e);
Command newWatchCmd(Env& e);
Command newDebugCmd(Env& e);
// "help [command]", "completion" and the hidden "__complete" for the finished tree.
Command newHelpCmd(const Command& root, ui::Stream& out);
Command newCompletionCmd(const Command& root, ui::Stream& out);
Command newCompleteCmd(const Command& root, ui::Stream& out);

// Prints a status as JSON with --json, else as the status block; a failed call is returned.
base::Error showStatus(const Env& e, const base::Result<ipc::Status>& status);

// ---- connect, locations

// " to Germany" for a country, "" without one.
std::string destination(std::string_view country);
// Country codes to complete: the service's locations when it answers within kCompletionWait, else every
// code Korvane knows; each with its name.
std::vector<Candidate> countryCandidates(const base::Context& ctx, const Env& e);

// ---- login

// Asks "question [y/N] " on standard output and reads one line from standard input: true for "y" or "yes"
// (trimmed, any case); end of input is no. An interrupt ends it with the context's error.
base::Result<bool> confirm(const base::Context& ctx, const Env& e, std::string_view question);
// Checks a sign-in link before handing it to the system's URL handler: it must parse, be http or https,
// and have a host. Errors: "parse verification url: %w", "refusing to open a %q url",
// "verification url has no host". Returns the link to open.
base::Result<std::string> checkBrowserURL(std::string_view link);
base::Error openBrowser(std::string_view link);
// Codes longer than 5 bytes with a space between characters: "ABCD-EFGH" → "A B C D - E F G H".
std::string spaced(std::string_view code);
// "Waiting for approval — expires in 5 minutes, Ctrl-C to cancel", or without an expiry.
std::string expiryLabel(const base::Time& expiresAt, const base::Time& now);

// ---- set

base::Result<std::string> parseCountry(std::string_view text);
base::Result<bool> parseOnOff(std::string_view text);
std::string describeCountry(std::string_view code);

// ---- update

struct RestartWait {
    std::chrono::nanoseconds limit = std::chrono::seconds(45);    // how long to wait in all
    std::chrono::nanoseconds first = std::chrono::seconds(2);     // before the first poll
    std::chrono::nanoseconds every = std::chrono::seconds(1);     // between polls
    std::chrono::nanoseconds poll = std::chrono::seconds(3);      // one poll's deadline
};
// Waits for the restarted service to report its version and says how the update went. Ends with the
// context's error when interrupted; otherwise succeeds, even when the service does not come back.
base::Error waitForRestart(const base::Context& ctx, const Env& e, std::string_view expected,
                           std::string_view restartCommand, const RestartWait& w = {});

// ---- watch

// One event as a line: "15:04:05  log     [info] message", by type.
std::string eventLine(const ui::Printer& p, std::string_view type, const base::Time& at, std::string_view data);

}  // namespace korvane::cli
