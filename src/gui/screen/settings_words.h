// What the settings page says for a snapshot: the identity card, the account rows, the update row by state,
// the help links and the footer. Pure functions, so the rules are checked without drawing.
#pragma once

#include "gui/app/state.h"
#include "gui/toolkit/geom.h"
#include "gui/toolkit/vector.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace korvane::gui::screen {

// The identity card's title: the display name, else the e-mail address, else "Guest account" (anonymous)
// or "Korvane account"; "Not signed in" without an account.
std::string accountLabels(const std::optional<ipc::Account>& account);
// The line under it: the e-mail address when the title is the display name, else what kind of account it is.
std::string accountNote(const std::optional<ipc::Account>& account);
// The first character of the name without the white space around it, upper-cased; "?" for a blank name.
std::string avatarLetter(std::string_view name);

// One row of the "Account" section.
struct AccountRow {
    const toolkit::VectorIcon* Icon;
    std::string Title, Value;
};
// The e-mail row (when there is an address) and the account type; nothing for a guest or without an account.
std::vector<AccountRow> accountRows(const std::optional<ipc::Account>& account);

// The update row for the snapshot, first match: working, restart pending, available, current, failed, other.
struct UpdateRow {
    std::string Title, Subtitle;
    toolkit::NRGBA IconTint;
};
UpdateRow updateRow(const app::State& s);

// A help link: its row's icon and words, and the page of the website it opens.
struct settingsLink {
    const toolkit::VectorIcon* icon;
    std::string title, subtitle, url;
};
// Contact Support, Privacy Policy, Terms of Use, No-Logs Policy: built once from the website setting.
const std::array<settingsLink, 4>& settingsLinks();

// The location row's title: "Fastest · Auto" in automatic mode or without a country, else the country's name.
std::string locationTitle(const app::State& s);
// "Korvane service " followed by the service's version, or "unknown" when it reported none.
std::string serviceVersion(const app::State& s);

}  // namespace korvane::gui::screen
