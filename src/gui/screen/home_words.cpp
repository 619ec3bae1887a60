/*
 * Turns the snapshot's Status.State string and the frame time into the home screen's words, icons
 * and colours. Each function compares the state against the ipc::state names in a fixed order, and
 * any state not listed falls to the disconnected wording. Because nothing here draws, the
 * countdown, rotating texts and server-card cases can be checked directly.
 */
#include "gui/screen/home_words.h"

#include "gui/app/format.h"
#include "gui/icons/icons.h"
#include "gui/theme/theme.h"

#include <chrono>

namespace korvane::gui::screen {

using namespace std::chrono;

// Every state not named here, including "disconnected" and unknown strings, reads "Not connected".
std::string_view headline(const app::State& s) {
    const std::string& st = s.Status.State;
    if (st == ipc::state::Connected) return "Protected";
    if (st == ipc::state::Reconnecting) return "Reconnecting…";
    if (st == ipc::state::Connecting) return "Connecting…";
    if (st == ipc::state::Disconnecting) return "Disconnecting…";
    if (st == ipc::state::Error) return "Connection failed";
    return "Not connected";
}

std::string countryLine(const app::State& s) {
    if (auto [c, ok] = s.EffectiveCountry(); ok) return c.Name + " · disguised as HTTPS";
    return "Disguised as HTTPS";
}

std::string reconnectLine(const ipc::Reconnect& r, toolkit::FrameTime now) {
    std::string line = "Reconnecting — attempt " + std::to_string(r.Attempt);
    // With no retry time known, no countdown is shown.
    if (r.NextRetryAt.IsZero()) return line + "…";
    // duration_cast truncates: 2.9 s left shows "2s". A retry time that is now or past, or under a
    // second away (0.4 s gives 0), shows "1s".
    auto secs = duration_cast<seconds>(r.NextRetryAt.Sys() - time_point_cast<nanoseconds>(now)).count();
    return line + ", next try in " + std::to_string(secs <= 0 ? 1 : secs) + "s";
}

std::string subLine(const app::State& s, toolkit::FrameTime now) {
    const std::string& st = s.Status.State;
    if (st == ipc::state::Connected) return countryLine(s);
    if (st == ipc::state::Reconnecting) {
        // Reconnecting without reconnect details keeps the country line instead of the attempt
        // count.
        return s.Status.Reconnect ? reconnectLine(*s.Status.Reconnect, now) : countryLine(s);
    }
    if (st == ipc::state::Connecting) return "Opening a private channel…";
    if (st == ipc::state::Error) return "The connection failed. Click to try again.";
    // Disconnecting, disconnected and any unknown state all share this line.
    return "Your traffic is exposed to inspection.";
}

std::string_view connectingText(toolkit::FrameTime now) {
    static constexpr std::string_view texts[] = {"Securing…", "Disguising traffic…", "Opening channel…"};
    // For example, ms = 2,900 gives 2,900 / 1,400 = 2 and 2 % 3 = 2, so the text is "Opening
    // channel…". A time before the epoch gives a negative remainder, which is shifted by 3 into
    // range.
    int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    int64_t slot = ms / 1400 % 3;
    return texts[slot < 0 ? slot + 3 : slot];
}

HeroContent heroContent(const app::State& s, toolkit::FrameTime now) {
    // Connected shows a running clock: the frame time is converted to base::Time and measured from
    // ConnectedAt.
    if (s.Connected()) {
        base::Time at = base::Time::FromSys(time_point_cast<nanoseconds>(now));
        return {&icons::Power, theme::Accent, app::Elapsed(s.Status.ConnectedAt, at), theme::TextPrimary, true};
    }
    const std::string& st = s.Status.State;
    if (st == ipc::state::Connecting) {
        return {&icons::Shield, theme::Warning, std::string(connectingText(now)), theme::Warning, false};
    }
    if (st == ipc::state::Disconnecting) {
        return {&icons::Power, theme::Warning, "Disconnecting…", theme::Warning, false};
    }
    // Every other state that reaches here shows the plain connect prompt, including reconnecting
    // and error.
    return {&icons::Power, theme::TextSecondary, "Click to connect", theme::TextTertiary, false};
}

// Fields are in the order Dot, Text, Label. Reconnecting keeps the Accent colours of the protected
// state.
Pill statusPill(const app::State& s) {
    const std::string& st = s.Status.State;
    if (st == ipc::state::Connected) return {theme::Accent, theme::Accent, "Protected"};
    if (st == ipc::state::Reconnecting) return {theme::Accent, theme::Accent, "Reconnecting…"};
    if (st == ipc::state::Connecting) return {theme::Warning, theme::TextSecondary, "Connecting…"};
    if (st == ipc::state::Disconnecting) return {theme::Warning, theme::TextSecondary, "Disconnecting…"};
    if (st == ipc::state::Error) return {theme::Danger, theme::TextSecondary, "Connection failed"};
    return {theme::TextTertiary, theme::TextSecondary, "Disconnected"};
}

ServerCard serverCard(const app::State& s) {
    auto [c, known] = s.EffectiveCountry();
    bool connected = s.Connected();
    // In auto mode the title is always "Fastest · Auto". The flag code and "Connected via" appear
    // only when connected with a known country.
    if (s.AutoMode) {
        if (connected && known) return {c.Code, "Fastest · Auto", "Connected via " + c.Name};
        return {"", "Fastest · Auto", "Recommended default"};
    }
    // Outside auto mode, without a known country, the card asks the user to pick a location and
    // shows no flag code.
    if (!known) return {"", "Choose a location", "Pick one in the sidebar"};
    return {c.Code, c.Name, connected ? "Connected" : "Selected location"};
}

}  // namespace korvane::gui::screen
