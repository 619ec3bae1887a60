/*
 * Checks ModelFor against a table of snapshots, from a stopped service through each tunnel state,
 * and checks that tipUTF16 and tipText cut long tooltips at 127 UTF-16 code units without
 * splitting a surrogate pair. Most snapshots start from home() and change only the fields that
 * move them to their row.
 */
#include "gui/tray/model.h"
#include "gui/tray/tray.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::gui;
using app::LinkPhase;

namespace {

// A live, signed-in snapshot (the home screen) with the tunnel in `state`.
app::State home(std::string state) {
    app::State s = app::initialState();
    s.Ready = true;
    s.Link = LinkPhase::LinkLive;
    s.Status.Authenticated = true;
    s.Status.State = std::move(state);
    return s;
}

}  // namespace

TEST(ModelFor, EveryRowOfTheTable) {
    // The separators spelled as code points: an em dash before the state, a middle dot before the country.
    const std::string dash = " \u2014 ", dot = " \u00B7 ";
    // Each snapshot is copied from home() or initialState() and adjusted below; the cases hold
    // references, so these must outlive the table.
    app::State down = home("connected"), splash = app::initialState(), unreachable = home(""),
               onboarding = home(""), login = home(""), germany = home("connected"), bare = home("connected"),
               automatic = home("connected"), connecting = home("connecting"), busy = home("connecting"),
               reconnecting = home("reconnecting"), disconnecting = home("disconnecting"), failed = home("error"),
               idle = home("disconnected"), unknown = home("");
    // With AutoMode off and nothing selected, the tip is expected to read "Protected" alone.
    bare.AutoMode = false;
    // Link down with a connected tunnel: ModelFor tests the link before the route or the tunnel
    // state, so the tunnel's state never shows.
    down.Link = LinkPhase::LinkDown;
    // LinkStarting is expected to give the plain "Korvane" tip, the same as the splash from an
    // untouched initialState.
    unreachable.Link = LinkPhase::LinkStarting;
    onboarding.Status.Authenticated = false;
    login.Status.Authenticated = false;
    login.SeenOnboarding = true;
    germany.AutoMode = false;
    germany.Selected = "DE";
    automatic.Selected = "DE";  // automatic mode names where it landed, not the choice
    automatic.AutoMode = true;
    automatic.Landed = "NL";
    // Busy keeps the label "Disconnect" but disables it; "disconnecting" is disabled by its state
    // alone, while "error" still allows Connect.
    busy.Busy = true;
    struct Case {
        const char* name;
        const app::State& state;
        tray::Model want;
    } cases[] = {
        {"link down wins over home", down, {"Korvane" + dash + "Background service not running", false, "Connect", false}},
        {"splash", splash, {"Korvane", false, "Connect", false}},
        {"unreachable", unreachable, {"Korvane", false, "Connect", false}},
        {"onboarding", onboarding, {"Korvane" + dash + "Signed out", false, "Connect", false}},
        {"login", login, {"Korvane" + dash + "Signed out", false, "Connect", false}},
        {"protected in Germany", germany, {"Korvane" + dash + "Protected" + dot + "Germany", true, "Disconnect", true}},
        {"protected, no country", bare, {"Korvane" + dash + "Protected", true, "Disconnect", true}},
        {"automatic names where it landed", automatic,
         {"Korvane" + dash + "Protected" + dot + "Netherlands", true, "Disconnect", true}},
        {"connecting", connecting, {"Korvane" + dash + "Connecting\u2026", false, "Disconnect", true}},
        {"connecting, request in flight", busy, {"Korvane" + dash + "Connecting\u2026", false, "Disconnect", false}},
        {"reconnecting", reconnecting, {"Korvane" + dash + "Reconnecting\u2026", false, "Disconnect", true}},
        {"disconnecting", disconnecting, {"Korvane" + dash + "Disconnecting\u2026", false, "Disconnect", false}},
        {"error", failed, {"Korvane" + dash + "Connection failed", false, "Connect", true}},
        {"disconnected", idle, {"Korvane" + dash + "Not connected", false, "Connect", true}},
        {"unknown state", unknown, {"Korvane" + dash + "Not connected", false, "Connect", true}},
    };
    for (const Case& c : cases) {
        // ModelFor ignores the time, so any value serves.
        tray::Model got = tray::ModelFor(c.state, base::Time::Now());
        EXPECT_EQ(got.Tip, c.want.Tip) << c.name;
        EXPECT_EQ(got.Up, c.want.Up) << c.name;
        EXPECT_EQ(got.Toggle, c.want.Toggle) << c.name;
        EXPECT_EQ(got.CanToggle, c.want.CanToggle) << c.name;
    }
}

TEST(Tip, CutTo127CodeUnitsOnAWholeCharacter) {
    const std::string face = "\U0001F600";  // two UTF-16 code units
    std::string e127;
    // 130 characters despite the name: the cut keeps 127 of them, 254 bytes.
    for (int i = 0; i < 130; ++i) e127 += "\u00E9";  // one code unit, two bytes
    // "Korvane — Protected" is 19 units since the em dash is one; 125 a's plus the face fill
    // exactly 127; 126 a's plus the face make 128, and cutting at 127 would leave a lone high
    // surrogate, so the face goes and 126 remain.
    struct Case {
        std::string tip;
        size_t units;
        std::string text;
    } cases[] = {
        {"", 7, "Korvane"},
        {"Korvane \u2014 Protected", 19, "Korvane \u2014 Protected"},
        {std::string(127, 'a'), 127, std::string(127, 'a')},
        {std::string(300, 'a'), 127, std::string(127, 'a')},
        {std::string(125, 'a') + face, 127, std::string(125, 'a') + face},
        {std::string(126, 'a') + face, 126, std::string(126, 'a')},  // the pair would straddle the cut
        {e127, 127, e127.substr(0, 254)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tray::tipUTF16(c.tip).size(), c.units) << c.tip;
        // tipText converts back from UTF-16, so the UTF-8 result shows the cut landed on a whole
        // character.
        EXPECT_EQ(tray::tipText(c.tip), c.text) << c.tip;
    }
}
