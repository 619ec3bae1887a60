/*
 * Renders a daemon status for people: a head line with state symbol and country, connected time
 * and traffic, a retry countdown, a reason for failure, then the account and update lines.
 * Everything goes through a ui::Printer, so colour, dimming and glyphs follow its caps.
 * stateWords, accountLabel and updateNotice compute text, and printStatus and printAccount write
 * fields in a fixed order.
 */
#include "cli/status.h"

#include "cli/friendly.h"
#include "cli/ui/format.h"

#include <chrono>

namespace korvane::cli {

using ui::Symbol;

StateWords stateWords(std::string_view state) {
    namespace st = ipc::state;
    if (state == st::Connected) return {Symbol::On, "Connected"};
    if (state == st::Connecting) return {Symbol::Busy, "Connecting"};
    if (state == st::Reconnecting) return {Symbol::Busy, "Reconnecting"};
    if (state == st::Disconnecting) return {Symbol::Busy, "Disconnecting"};
    if (state == st::Error) return {Symbol::Fail, "Not connected"};
    return {Symbol::Off, "Disconnected"};
}

// For rx 1536 and tx 20 in plain mode this gives "down 1.5 KiB   up 20 B". With Unicode, arrows
// replace the words.
std::string downUp(const ui::Printer& p, int64_t rx, int64_t tx) {
    bool u = p.Caps().Unicode;
    return p.Dim(u ? "\u2193" : "down") + " " + ui::Bytes(rx) + "   " + p.Dim(u ? "\u2191" : "up") + " " +
           ui::Bytes(tx);
}

std::string accountLabel(const ipc::Account& a, std::string_view fallback) {
    if (a.Anonymous) return a.DisplayName.empty() ? "Guest" : "Guest (" + a.DisplayName + ")";
    if (!a.DisplayName.empty()) return a.DisplayName;
    if (!a.Email.empty()) return a.Email;
    return std::string(fallback);
}

void printAccount(const ui::Printer& p, const ipc::Status& s) {
    if (s.Authenticated && s.Account) {
        std::string name = accountLabel(*s.Account, "Signed in");
        std::string email;
        // The e-mail is added, dimmed, only when it is not already the label and the account is
        // not a guest.
        if (!s.Account->Anonymous && s.Account->Email != name) email = p.Dim(s.Account->Email);
        p.Field("Account", p.Join({name, email}));
        return;
    }
    p.Field("Account", "not signed in " + p.Dim("\u2014 run: kvctl login"));
}

std::string updateNotice(const ui::Printer& p, const std::optional<ipc::UpdateState>& u) {
    if (!u) return "";
    std::string text;
    // A pending restart wins over the status, so an installed update is reported even when the
    // status reads current.
    if (u->RestartPending) {
        text = u->Latest + " installed";
    } else if (u->Status == ipc::update::Available) {
        text = u->Latest + " available";
    } else {
        return "";
    }
    return p.Warn(text) + " " + p.Dim("\u2014 run: kvctl update");
}

void printStatus(const ui::Printer& p, const ipc::Status* s) {
    if (!s) return;
    p.Blank();
    StateWords w = stateWords(s->State);
    // The head shows the country name when known, else the bare code.
    p.Head(w.symbol, w.label, s->CountryName.empty() ? s->Country : s->CountryName);
    bool connected = s->State == ipc::state::Connected;
    if (connected) {
        p.Field("Connected for", ui::Duration(s->Stats.Uptime));
        p.Field("Transferred", downUp(p, s->Stats.RxBytes, s->Stats.TxBytes));
    }
    if (s->Reconnect && !s->Reconnect->NextRetryAt.IsZero()) {
        // until is a signed nanosecond count and goes negative once the retry time has passed.
        auto until = s->Reconnect->NextRetryAt.Sub(base::Time::Now());
        // Whole seconds, halves away from zero, never below 0.
        auto secs = std::chrono::round<std::chrono::seconds>(until).count();
        // std::chrono::round sends exact halves to the even value (2.5 s gives 2 s). Exact halves
        // are therefore redone away from zero, so 2.5 s gives 3 s.
        if (until.count() % 1000000000 == 500000000 || until.count() % 1000000000 == -500000000) {
            secs = until.count() / 1000000000 + (until.count() > 0 ? 1 : -1);
        }
        p.Field("Retrying", "in " + ui::Duration(secs < 0 ? 0 : secs));
    }
    if (!s->LastError.empty() && !connected) {
        std::string sentence = friendlyState(s->LastError);
        // Only the first line of the friendly sentence fits in the field.
        p.Field("Reason", sentence.substr(0, sentence.find('\n')));
    }
    p.Blank();
    printAccount(p, *s);
    p.Field("Update", updateNotice(p, s->Update));
    p.Blank();
}

}  // namespace korvane::cli
