/*
 * Turns an account or an app snapshot into the words and rows the settings page draws, with no
 * drawing of its own. Each function picks its result by checking cases in a fixed order, and the
 * first match wins. settingsLinks builds its table once, from the website URL read on the first
 * call.
 */
#include "gui/screen/settings_words.h"

#include "gui/app/website.h"
#include "gui/icons/icons.h"
#include "gui/screen/sidebar.h"
#include "gui/theme/theme.h"

#include "base/utf8.h"

namespace korvane::gui::screen {

std::string accountLabels(const std::optional<ipc::Account>& account) {
    if (!account) return "Not signed in";
    // The display name wins over the e-mail, and the e-mail wins over the account kind.
    if (!account->DisplayName.empty()) return account->DisplayName;
    if (!account->Email.empty()) return account->Email;
    return account->Anonymous ? "Guest account" : "Korvane account";
}

std::string accountNote(const std::optional<ipc::Account>& account) {
    if (!account) return "This computer isn't signed in to a Korvane account.";
    if (account->Anonymous) return "Not linked to an email address, so it can't be signed in to elsewhere.";
    // The e-mail is the note only when the display name is the title; otherwise the e-mail is
    // already the title.
    if (!account->Email.empty() && !account->DisplayName.empty()) return account->Email;
    return "Korvane account";
}

std::string avatarLetter(std::string_view name) {
    std::string_view s = base::TrimUnicodeSpace(name);
    if (s.empty()) return "?";
    char32_t first = 0;
    // For "émile" DecodeRune returns 2, so both bytes of "é" are upper-cased together. A 0 result
    // falls back to a single byte.
    size_t n = base::DecodeRune(s, first);
    return base::ToUpper(s.substr(0, n == 0 ? 1 : n));  // not UTF-8: the byte as it is
}

std::vector<AccountRow> accountRows(const std::optional<ipc::Account>& account) {
    std::vector<AccountRow> rows;
    // An empty result tells the sheet to leave the Account section out.
    if (!account || account->Anonymous) return rows;
    if (!account->Email.empty()) rows.push_back({&icons::Person, "Email", account->Email});
    rows.push_back({&icons::VerifiedUser, "Type", "Korvane account"});
    return rows;
}

UpdateRow updateRow(const app::State& s) {
    const ipc::UpdateState& u = s.Update;
    // The order matters: busy beats a pending restart, and a pending restart beats the reported
    // status.
    if (s.UpdateBusy) return {"Working…", "This can take a few minutes on a slow connection.", theme::TextSecondary};
    if (u.RestartPending) return {"Restart to finish", "Version " + u.Latest + " is installed.", theme::Gold};
    if (u.Status == "available") return {"Update available", "Version " + u.Latest + " is ready to install.", theme::Gold};
    if (u.Status == "current") return {"Check for updates", "You're on the newest version.", theme::TextSecondary};
    if (u.Status == "failed") {
        return {"Update failed", "Try again, or download it from " + std::string(app::Website()) + ".", theme::Warning};
    }
    return {"Check for updates", "", theme::TextSecondary};
}

const std::array<settingsLink, 4>& settingsLinks() {
    // A function-local static is initialised once, so WebsiteURL is read on the first call only.
    static const std::array<settingsLink, 4> links = [] {
        std::string base = app::WebsiteURL();
        return std::array<settingsLink, 4>{{
            {&icons::Help, "Contact Support", std::string(app::SupportEmail()), base + "/support/"},
            {&icons::Lock, "Privacy Policy", "How we protect your data", base + "/privacy/"},
            {&icons::Info, "Terms of Use", "The terms you agreed to", base + "/terms/"},
            {&icons::VerifiedUser, "No-Logs Policy", "We never log your activity", base + "/no-log-policy/"},
        }};
    }();
    return links;
}

std::string locationTitle(const app::State& s) {
    if (s.AutoMode) return "Fastest · Auto";
    auto [country, ok] = s.EffectiveCountry();
    return ok ? country.Name : "Fastest · Auto";
}

std::string serviceVersion(const app::State& s) {
    return "Korvane service " + (s.Status.Version.empty() ? std::string("unknown") : s.Status.Version);
}

}  // namespace korvane::gui::screen
