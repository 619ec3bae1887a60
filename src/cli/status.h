// How a status and its parts are shown to people.
#pragma once

#include "cli/ui/printer.h"
#include "ipc/records.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane::cli {

struct StateWords {
    ui::Symbol symbol;
    std::string_view label;
};
// "connected" → On "Connected"; "connecting", "reconnecting", "disconnecting" → Busy; "error" → Fail
// "Not connected"; anything else → Off "Disconnected".
StateWords stateWords(std::string_view state);

// The status block: head line, time and traffic when connected, retry, reason, account and update notice.
// Nothing at all for a null status.
void printStatus(const ui::Printer& p, const ipc::Status* status);

// "↓ 1.5 KiB   ↑ 20 B" (ASCII "down"/"up"), the glyphs dimmed.
std::string downUp(const ui::Printer& p, int64_t rx, int64_t tx);

// The "Account" field of a status.
void printAccount(const ui::Printer& p, const ipc::Status& status);

// The name shown for an account: "Guest (name)" or "Guest" for a guest account; otherwise the display name,
// else the e-mail, else `fallback`.
std::string accountLabel(const ipc::Account& a, std::string_view fallback);

// "v1.1.0 available — run: kvctl update" (or "installed" when a restart is pending), empty when nothing to say.
std::string updateNotice(const ui::Printer& p, const std::optional<ipc::UpdateState>& u);

}  // namespace korvane::cli
