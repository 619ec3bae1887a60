// The settings page: what it says for each kind of account and update state, and what its rows, its switch
// and its two confirmations do, frame by frame.
#include "gui/screen/frames_test.h"
#include "gui/screen/settings_words.h"

#include "gui/app/website.h"

namespace korvane::gui::screen {
namespace {

using ipc::Account;

// Each case checks the four words for one account. The title "  émile " keeps its spaces, while
// its avatar letter is trimmed and upper-cased to the two-byte "É".
TEST(SettingsWords, IdentityByAccount) {
    struct Case {
        std::optional<Account> account;
        std::string title, note, letter;
        size_t rows;
    } cases[] = {
        {std::nullopt, "Not signed in", "This computer isn't signed in to a Korvane account.", "N", 0},
        {Account{"g", "", "", true}, "Guest account",
         "Not linked to an email address, so it can't be signed in to elsewhere.", "G", 0},
        {Account{"g", "", "Kim", true}, "Kim", "Not linked to an email address, so it can't be signed in to elsewhere.",
         "K", 0},
        {Account{"a", "alex@example.com", "", false}, "alex@example.com", "Korvane account", "A", 2},
        {Account{"a", "alex@example.com", "Alex Doe", false}, "Alex Doe", "alex@example.com", "A", 2},
        {Account{"a", "", "  émile ", false}, "  émile ", "Korvane account", "É", 1},
        {Account{"a", "", "", false}, "Korvane account", "Korvane account", "K", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accountLabels(c.account), c.title);
        EXPECT_EQ(accountNote(c.account), c.note) << c.title;
        EXPECT_EQ(avatarLetter(accountLabels(c.account)), c.letter) << c.title;
        EXPECT_EQ(accountRows(c.account).size(), c.rows) << c.title;
    }
    // A name that is only white space falls back to "?".
    EXPECT_EQ(avatarLetter(" \t"), "?");
    // Without an address the section has the account type alone.
    auto rows = accountRows(Account{"a", "", "Alex", false});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Title, "Type");
}

// The first case shows that busy beats both a pending restart and "available". The second shows
// that a pending restart beats "available". Latest is fixed at v2.4.0 for every case.
TEST(SettingsWords, UpdateRowByState) {
    struct Case {
        bool busy;
        std::string status;
        bool restart;
        std::string title, subtitle;
        toolkit::NRGBA tint;
    } cases[] = {
        {true, "available", true, "Working…", "This can take a few minutes on a slow connection.", theme::TextSecondary},
        {false, "available", true, "Restart to finish", "Version v2.4.0 is installed.", theme::Gold},
        {false, "available", false, "Update available", "Version v2.4.0 is ready to install.", theme::Gold},
        {false, "current", false, "Check for updates", "You're on the newest version.", theme::TextSecondary},
        {false, "failed", false, "Update failed", "Try again, or download it from " + std::string(app::Website()) + ".",
         theme::Warning},
        {false, "", false, "Check for updates", "", theme::TextSecondary},
    };
    for (const Case& c : cases) {
        app::State s;
        s.UpdateBusy = c.busy;
        s.Update.Status = c.status;
        s.Update.RestartPending = c.restart;
        s.Update.Latest = "v2.4.0";
        UpdateRow r = updateRow(s);
        EXPECT_EQ(r.Title, c.title);
        EXPECT_EQ(r.Subtitle, c.subtitle) << c.title;
        EXPECT_EQ(r.IconTint, c.tint) << c.title;
    }
}

TEST(SettingsWords, LocationLinksAndVersion) {
    app::State s;
    // In auto mode the title ignores the selected country.
    s.AutoMode = true;
    s.Selected = "DE";
    EXPECT_EQ(locationTitle(s), "Fastest · Auto");
    s.AutoMode = false;
    EXPECT_EQ(locationTitle(s), "Germany");
    // With auto mode off and no selection, EffectiveCountry reports no country, so the title falls
    // back.
    s.Selected.clear();
    EXPECT_EQ(locationTitle(s), "Fastest · Auto");

    EXPECT_EQ(serviceVersion(s), "Korvane service unknown");
    s.Status.Version = "v2.3.1";
    EXPECT_EQ(serviceVersion(s), "Korvane service v2.3.1");

    std::string base = "https://" + std::string(app::Website());
    const auto& links = settingsLinks();
    EXPECT_EQ(links[0].url, base + "/support/");
    EXPECT_EQ(links[0].subtitle, app::SupportEmail());
    EXPECT_EQ(links[3].url, base + "/no-log-policy/");
}

// The page in a window tall enough to show all of it: back, the location row, the switch, the update row,
// the four help rows, "Sign Out".
class SettingsPage : public Frames {
protected:
    // Indexes into the button rectangles in the order a frame reports them; kCount is 9.
    enum { kBack, kLocation, kSwitch, kUpdate, kSupport, kPrivacy, kTerms, kNoLogs, kSignOut, kCount };

    // A non-anonymous account with an e-mail address makes the Account section appear, and the
    // switch starts on.
    void SetUp() override {
        Frames::SetUp();
        state = signedOutState();
        state.Status.Authenticated = true;
        state.Status.Account = Account{"a", "alex@example.com", "Alex Doe", false};
        state.AutoReconnect = true;
        shell->ShowSettings();
    }
    // Lays out one frame and checks that exactly kCount pressables were reported.
    std::vector<toolkit::RectF> rows() {
        auto b = buttons(tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now));
        EXPECT_EQ(b.size(), size_t(kCount));
        return b;
    }
    // A second frame is needed for the click to be read and acted on. The guard only avoids
    // indexing past a count that rows() has already flagged.
    void tap(int row) {
        auto b = rows();
        if (size_t(row) >= b.size()) return;
        tall.Click(middle(b[size_t(row)]));
        tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
    }
    void escape() {
        // A press and a release, so shortcuts see exactly one Press event.
        tall.Keys = {{"Escape", toolkit::ModNone, true}, {"Escape", toolkit::ModNone, false}};
        tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
    }

    // At scale 1, 1400 tall is above 720 dp, so the page is not compact and every row fits.
    toolkit::Headless tall{1120, 1400, 1, &theme_->Shaper};
};

TEST_F(SettingsPage, TheSwitchSetsThePreferenceOnceAndThenMirrorsIt) {
    // The switch starts on, so the tap sends off and adds one action.
    tap(kSwitch);
    ASSERT_EQ(actions.size(), 1u);
    // The service's answer has not changed the snapshot yet: the switch shows the snapshot again.
    rows();
    EXPECT_EQ(run(), 1u);
    state.AutoReconnect = false;
    rows();
    // Changing the snapshot only moves the switch; it never sends the preference back.
    EXPECT_EQ(run(), 0u);
}

TEST_F(SettingsPage, HelpRowsOpenTheirPages) {
    // One tap per frame, so opened must list the four URLs in table order.
    for (int row : {kSupport, kPrivacy, kTerms, kNoLogs}) tap(row);
    EXPECT_EQ(run(), 4u);
    std::vector<std::string> want;
    for (const auto& l : settingsLinks()) want.push_back(l.url);
    EXPECT_EQ(opened, want);
}

TEST_F(SettingsPage, SignOutAsksFirstAndEscapeClosesOnlyTheQuestion) {
    tap(kSignOut);
    EXPECT_TRUE(shell->SettingsScreen().SignOutShowing());
    // The dialog reads Escape before the shortcuts, so the first press closes only the question.
    escape();
    EXPECT_FALSE(shell->SettingsScreen().SignOutShowing());
    EXPECT_TRUE(shell->SettingsShowing());
    // With no question open, Escape now leaves the page, and nothing was sent.
    escape();
    EXPECT_FALSE(shell->SettingsShowing());
    EXPECT_EQ(run(), 0u);

    // "Sign Out" in the question: one sign-out. The rows beneath take no clicks meanwhile.
    shell->ShowSettings();
    tap(kSignOut);
    auto hits = tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
    std::vector<toolkit::RectF> dialog;
    for (const auto& r : buttons(hits)) {
        // The question's two buttons are the pressables 48 tall at scale 1. The first one is taken
        // as "Sign Out".
        if (r.Max.Y - r.Min.Y == 48) dialog.push_back(r);
    }
    ASSERT_EQ(dialog.size(), 2u);
    tall.Click(middle(dialog[0]));
    tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
    EXPECT_EQ(run(), 1u);
    EXPECT_FALSE(shell->SettingsScreen().SignOutShowing());
}

TEST_F(SettingsPage, TheUpdateRowChecksAsksOrWaits) {
    tap(kUpdate);
    EXPECT_EQ(run(), 1u);  // a check
    EXPECT_FALSE(shell->SettingsScreen().UpdateShowing());

    // While busy, the tap neither checks nor asks.
    state.UpdateBusy = true;
    tap(kUpdate);
    EXPECT_EQ(run(), 0u);
    EXPECT_FALSE(shell->SettingsScreen().UpdateShowing());

    state.UpdateBusy = false;
    // A pending restart opens the question without starting an action.
    state.Update.RestartPending = true;
    tap(kUpdate);
    EXPECT_EQ(run(), 0u);
    EXPECT_TRUE(shell->SettingsScreen().UpdateShowing());
}

TEST_F(SettingsPage, BackAndTheLocationRowLeaveForHome) {
    for (int row : {kBack, kLocation}) {
        shell->ShowSettings();
        tap(row);
        EXPECT_FALSE(shell->SettingsShowing()) << row;
    }
}

TEST_F(SettingsPage, AFailureStaysInViewUntilDismissed) {
    // The banner shows the snapshot's Error, while ClearError acts on the controller's own state.
    state.Error = "The update couldn't be installed. Download the latest version from korvane.app.";
    browserFails = true;
    // The browser is set to fail so that OpenURL leaves an error in the controller's state.
    ctl->OpenURL("https://korvane.app/");  // gives the controller's own snapshot an error to clear
    ASSERT_FALSE(ctl->State().Error.empty());
    auto b = buttons(tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now));
    // The banner's close button is reported right after back, at index 1.
    ASSERT_EQ(b.size(), size_t(kCount) + 1);  // the banner's close button, after the back button
    tall.Click(middle(b[1]));
    tall.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
    EXPECT_EQ(ctl->State().Error, "");
}

}  // namespace
}  // namespace korvane::gui::screen
