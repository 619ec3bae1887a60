// The home screen's words by state and the sidebar's search, without drawing.
#include "gui/screen/home_words.h"
#include "gui/screen/sidebar.h"

#include <gtest/gtest.h>

namespace korvane::gui::screen {
namespace {

using namespace std::chrono_literals;

// Builds a frame time the given number of milliseconds after the clock's epoch, so each case can
// name an exact instant.
toolkit::FrameTime at(int64_t ms) {
    return toolkit::FrameTime(std::chrono::milliseconds(ms));
}
// Turns a frame time into base::Time through nanosecond system time, so reconnect deadlines and
// connection starts can be set relative to the same `now` the functions under test receive.
base::Time base(toolkit::FrameTime t) {
    return base::Time::FromSys(std::chrono::time_point_cast<std::chrono::nanoseconds>(t));
}

// Starts from the initial state, adds one country per code with an empty second argument, then
// sorts with sortCountries. The search test depends on this sorted order, because filter results
// come back in catalogue order rather than query order.
app::State catalogue(std::initializer_list<std::string_view> codes) {
    app::State s = app::initialState();
    for (auto c : codes) s.Locations.push_back(app::NewCountry(c, ""));
    app::sortCountries(s.Locations);
    return s;
}

// The cases fix the countdown rounding. 2900 ms left reads 2s, so the remaining time is cut to
// whole seconds. 400 ms left, a deadline 5 s in the past and a deadline exactly at now all read
// 1s, so the shown value never drops below 1. 61 s stays in seconds. A default-constructed time
// drops the countdown and ends with an ellipsis.
TEST(HomeWords, ReconnectCountdown) {
    toolkit::FrameTime now = at(1'700'000'000'000);
    struct Case {
        ipc::Reconnect r;
        std::string line;
    } cases[] = {
        {{3, base(now + 400ms)}, "Reconnecting — attempt 3, next try in 1s"},
        {{3, base(now - 5s)}, "Reconnecting — attempt 3, next try in 1s"},
        {{3, base(now)}, "Reconnecting — attempt 3, next try in 1s"},
        {{3, base(now + 2900ms)}, "Reconnecting — attempt 3, next try in 2s"},
        {{12, base(now + 61s)}, "Reconnecting — attempt 12, next try in 61s"},
        {{4, {}}, "Reconnecting — attempt 4…"},
    };
    for (const auto& c : cases) EXPECT_EQ(reconnectLine(c.r, now), c.line);
}

// The reconnect flag separates two cases. The sub-line uses the reconnect countdown only when
// Status.Reconnect is set. A reconnecting state without it shows the same country line as
// connected. An empty state falls back to "Not connected".
TEST(HomeWords, HeadlineAndSubLineByState) {
    toolkit::FrameTime now = at(1'700'000'000'000);
    app::State de = catalogue({"DE", "FR"});
    de.AutoMode = false;
    de.Selected = "DE";
    struct Case {
        std::string state;
        bool reconnect;
        std::string head, sub;
    } cases[] = {
        {"connected", false, "Protected", "Germany · disguised as HTTPS"},
        {"reconnecting", true, "Reconnecting…", "Reconnecting — attempt 2…"},
        {"reconnecting", false, "Reconnecting…", "Germany · disguised as HTTPS"},
        {"connecting", false, "Connecting…", "Opening a private channel…"},
        {"disconnecting", false, "Disconnecting…", "Your traffic is exposed to inspection."},
        {"error", false, "Connection failed", "The connection failed. Click to try again."},
        {"disconnected", false, "Not connected", "Your traffic is exposed to inspection."},
        {"", false, "Not connected", "Your traffic is exposed to inspection."},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy of the DE selection, so a Reconnect set by one case
        // cannot carry into the next.
        app::State s = de;
        s.Status.State = c.state;
        if (c.reconnect) s.Status.Reconnect = ipc::Reconnect{2, {}};
        EXPECT_EQ(headline(s), c.head) << c.state;
        EXPECT_EQ(subLine(s, now), c.sub) << c.state;
    }
    // Automatic choice connected before the landed country is known.
    app::State a = catalogue({"DE"});
    // With AutoMode on and no Landed country, the sub-line drops the country name and capitalises
    // the disguise phrase.
    a.AutoMode = true;
    a.Status.State = "connected";
    EXPECT_EQ(subLine(a, now), "Disguised as HTTPS");
}

// at(0) and at(1399) agree, 1400 and 2800 each move one step, and 4200 is back at the first label.
// The label index is therefore (ms / 1400) % 3. For example, 2800 / 1400 = 2 selects "Opening
// channel…".
TEST(HomeWords, ConnectingTextChangesOnWallClockMultiplesOf1400ms) {
    EXPECT_EQ(connectingText(at(0)), "Securing…");
    EXPECT_EQ(connectingText(at(1399)), "Securing…");
    EXPECT_EQ(connectingText(at(1400)), "Disguising traffic…");
    EXPECT_EQ(connectingText(at(2799)), "Disguising traffic…");
    EXPECT_EQ(connectingText(at(2800)), "Opening channel…");
    EXPECT_EQ(connectingText(at(4200)), "Securing…");
    app::State s = app::initialState();
    s.Status.State = "connecting";
    // The hero label for a connecting state rotates with the same clock-based text.
    EXPECT_EQ(heroContent(s, at(1400)).Label, "Disguising traffic…");
}

TEST(HomeWords, HeroContentAndPill) {
    // Here now is 3 661 900 ms after ConnectedAt. That is 3661 whole seconds, or 1 h 1 min 1 s,
    // with the 900 ms dropped, so the clock reads 01:01:01.
    toolkit::FrameTime now = at(1'700'003'661'900);
    app::State s = app::initialState();
    s.Status.State = "connected";
    s.Status.ConnectedAt = base(at(1'700'000'000'000));
    HeroContent c = heroContent(s, now);
    EXPECT_TRUE(c.Clock);
    EXPECT_EQ(c.Label, "01:01:01");
    EXPECT_EQ(c.IconColor, theme::Accent);
    s.Status.State = "disconnecting";
    EXPECT_EQ(heroContent(s, now).Label, "Disconnecting…");
    s.Status.State = "error";
    // After an error the hero offers a click instead of repeating the failure, which the headline
    // and pill already show.
    EXPECT_EQ(heroContent(s, now).Label, "Click to connect");

    struct Case {
        std::string state, label;
        toolkit::NRGBA dot, text;
    } pills[] = {
        {"connected", "Protected", theme::Accent, theme::Accent},
        {"reconnecting", "Reconnecting…", theme::Accent, theme::Accent},
        {"connecting", "Connecting…", theme::Warning, theme::TextSecondary},
        {"disconnecting", "Disconnecting…", theme::Warning, theme::TextSecondary},
        {"error", "Connection failed", theme::Danger, theme::TextSecondary},
        {"bogus", "Disconnected", theme::TextTertiary, theme::TextSecondary},
    };
    // Connected and reconnecting share the accent colour for dot and text. The two transitional
    // states get a Warning dot. An unknown state such as "bogus" falls through to "Disconnected"
    // with a tertiary dot.
    for (const auto& p : pills) {
        s.Status.State = p.state;
        Pill got = statusPill(s);
        EXPECT_EQ(got.Label, p.label) << p.state;
        EXPECT_EQ(got.Dot, p.dot) << p.state;
        EXPECT_EQ(got.Text, p.text) << p.state;
    }
}

// In auto mode the landed country appears only while connected: the disconnected NL case has an
// empty code. In manual mode a reconnecting state still gives the "Connected" subtitle. A
// selection missing from the catalogue (SE) is still named from the country table.
TEST(HomeWords, ServerCardCases) {
    struct Case {
        bool autoMode;
        std::string selected, landed, state;
        std::string code, title, subtitle;
    } cases[] = {
        {true, "", "NL", "connected", "NL", "Fastest · Auto", "Connected via Netherlands"},
        {true, "", "", "connected", "", "Fastest · Auto", "Recommended default"},
        {true, "", "NL", "disconnected", "", "Fastest · Auto", "Recommended default"},
        {false, "DE", "DE", "reconnecting", "DE", "Germany", "Connected"},
        {false, "DE", "", "disconnected", "DE", "Germany", "Selected location"},
        // Missing from the catalogue: still a flag code and the country table's name.
        {false, "SE", "", "disconnected", "SE", "Sweden", "Selected location"},
        {false, "", "", "disconnected", "", "Choose a location", "Pick one in the sidebar"},
    };
    for (const auto& c : cases) {
        app::State s = catalogue({"DE", "NL"});
        s.AutoMode = c.autoMode;
        s.Selected = c.selected;
        s.Landed = c.landed;
        s.Status.State = c.state;
        ServerCard card = serverCard(s);
        EXPECT_EQ(card.Code, c.code) << c.selected << c.landed << c.state;
        EXPECT_EQ(card.Title, c.title) << c.selected << c.landed << c.state;
        EXPECT_EQ(card.Subtitle, c.subtitle) << c.selected << c.landed << c.state;
    }
}

// Matching ignores case and checks names and codes. "us" matches Australia, Belarus and Russia by
// name and United States by code. "de" matches Bangladesh by name and Germany by code. Surrounding
// blanks are trimmed, and non-ASCII letters fold case ("åL", "ÇAO"). A query of only blanks keeps
// every country.
TEST(Search, FilterByNameOrCodeInCatalogueOrder) {
    app::State s = catalogue({"US", "AU", "BY", "DE", "BD", "RU", "AX", "CW", "FR"});
    auto sb = NewSidebar();
    auto names = [&](std::string_view query) {
        // filter returns indices into the list it is given, so the lambda sets the editor text
        // first and then maps each index back to a name.
        sb->Search->Editor.SetText(query);
        std::vector<std::string> out;
        for (size_t i : sb->filter(s.Locations)) out.push_back(s.Locations[i].Name);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names("us"), (V{"Australia", "Belarus", "Russia", "United States"}));
    EXPECT_EQ(names("de"), (V{"Bangladesh", "Germany"}));
    EXPECT_EQ(names("  DE "), (V{"Bangladesh", "Germany"}));
    EXPECT_EQ(names("åL"), (V{"Åland Islands"}));
    EXPECT_EQ(names("ÇAO"), (V{"Curaçao"}));
    EXPECT_EQ(names("   ").size(), s.Locations.size());
    EXPECT_EQ(names("zzz"), V{});
    // The same text over a refetched catalogue is filtered again.
    s = catalogue({"DE"});
    // The list passed to filter is read afresh on each call, so the replaced catalogue yields only
    // Germany.
    EXPECT_EQ(names("de"), (V{"Germany"}));
}

TEST(Search, EmptyListMessages) {
    app::State s = app::initialState();
    // The message priority is: an error always wins; with no locations, loading shows "Loading…",
    // otherwise "No locations available"; once any location exists, a refresh in progress still
    // shows the no-match message.
    EXPECT_EQ(emptyMessage(s), "No locations available right now.");
    s.LocationsLoading = true;
    EXPECT_EQ(emptyMessage(s), "Loading locations…");
    s.Locations = {app::NewCountry("DE", "")};
    s.LocationsRefreshing = true;
    EXPECT_EQ(emptyMessage(s), "No countries match your search.");  // even while a refetch runs
    s.LocationsError = "Couldn't load locations. Check your connection and try again.";
    EXPECT_EQ(emptyMessage(s), s.LocationsError);  // the error wins
}

}  // namespace
}  // namespace korvane::gui::screen
