// The sign-in screen frame by frame: its two states, its four controls, the clipboard, the countdown, and
// text from the service that does not fit.
#include "gui/screen/frames_test.h"

#include <imgui.h>

namespace korvane::gui::screen {
namespace {

using namespace std::chrono_literals;

// Converts a frame time to the snapshot's time type at nanosecond precision, so an expiry set from
// the test clock lines up exactly with the frame's now.
base::Time instant(toolkit::FrameTime t) {
    return base::Time::FromSys(std::chrono::time_point_cast<std::chrono::nanoseconds>(t));
}

// Each case puts the expiry at now plus left. Fractions are dropped, so 61.5 s reads 01:01, 14 min
// 59.9 s reads 14:59 and 0.5 s reads 00:00; zero or negative time left reads as expired, and
// minutes go past 59, so 125 min reads 125:00.
TEST(LoginWords, ExpiryCountdown) {
    toolkit::FrameTime now = toolkit::FrameTime(std::chrono::seconds(1'750'000'000));
    struct Case {
        std::chrono::milliseconds left;
        std::string label;
    } cases[] = {
        {61500ms, "This code expires in 01:01."},
        {14min + 59900ms, "This code expires in 14:59."},
        {500ms, "This code expires in 00:00."},
        {0ms, "This code has expired."},
        {-3s, "This code has expired."},
        {125min, "This code expires in 125:00."},
    };
    // The streamed count names the failing case.
    for (const Case& c : cases) EXPECT_EQ(expiryLabel(instant(now + c.left), now), c.label) << c.left.count();
}

TEST(LoginWords, TextFromTheServiceStaysOnItsLine) {
    EXPECT_EQ(printable("38F6-FC57"), "38F6-FC57");
    // Newline, tab and DEL each become one U+FFFD, while printable letters stay put.
    EXPECT_EQ(printable("ab\ncd\t\x7f"), "ab\uFFFDcd\uFFFD\uFFFD");
    // A multi-byte UTF-8 letter is not a control character and passes through unchanged.
    EXPECT_EQ(printable("zoë"), "zoë");
}

class LoginScreen : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        theme_->ReduceMotion = true;  // the waiting indicator rests, so frame requests come only from "Copied"
        state = signedOutState();
    }
    // Puts the snapshot in the approval state, expiring ten minutes after the test clock.
    void pending(std::string code, std::string uri) {
        state.Login.Status = "pending";
        state.Login.UserCode = std::move(code);
        state.Login.VerificationURI = std::move(uri);
        state.Login.ExpiresAt = instant(now + 10min);
    }
    std::string clipboard() {
        std::string text;
        // The clipboard is read inside a frame so the GUI context is live; a null result reads as
        // empty.
        view.Frame([&](toolkit::LayoutContext) { text = ImGui::GetClipboardText() ? ImGui::GetClipboardText() : ""; }, now);
        return text;
    }
};

TEST_F(LoginScreen, SignInStartsOneSignIn) {
    auto b = buttons(draw());
    // The signed-out snapshot shows the invitation, whose one control is "Sign In".
    ASSERT_EQ(b.size(), 1u);  // only "Sign In"
    clickAt(middle(b[0]));
    // A click starts exactly one controller action, and drawing again without a click starts none.
    EXPECT_EQ(run(), 1u);
    draw();
    EXPECT_EQ(run(), 0u);
    // While the start request runs the button takes no clicks.
    state.LoginBusy = true;
    // The same spot, clicked while LoginBusy is set, starts nothing.
    clickAt(middle(b[0]));
    EXPECT_EQ(run(), 0u);
}

TEST_F(LoginScreen, ApprovalCopiesTheCodeAndSaysSoForTwoSeconds) {
    pending("38F6-FC57", "https://korvane.app/device");
    auto b = buttons(draw());
    ASSERT_EQ(b.size(), 3u);  // Copy code, Open the page again, Cancel
    clickAt(middle(b[0]));
    EXPECT_EQ(clipboard(), "38F6-FC57");
    // Copying writes the clipboard without starting any controller action.
    EXPECT_EQ(run(), 0u);
    // "Copied" shows, and asks for frames until it goes by itself.
    now += 1900ms;
    draw();
    EXPECT_TRUE(view.Input().FrameRequested());
    now += 200ms;
    draw();
    EXPECT_FALSE(view.Input().FrameRequested());

    // Without a code there is nothing to copy.
    pending("", "");
    b = buttons(draw());
    ASSERT_EQ(b.size(), 3u);
    clickAt(middle(b[0]));
    // The clipboard still holds the earlier code, so with an empty code the copy wrote nothing and
    // "Copied" asks for no frames.
    EXPECT_EQ(clipboard(), "38F6-FC57");
    draw();
    EXPECT_FALSE(view.Input().FrameRequested());
}

TEST_F(LoginScreen, ReopenStartsAFreshSignInAndCancelCancels) {
    pending("38F6FC57", "https://korvane.app/device");
    // Buttons count in drawing order: 1 reopens the sign-in page and 2 cancels, each as one
    // controller action.
    press(1);
    ASSERT_EQ(run(), 1u);
    press(2);
    ASSERT_EQ(run(), 1u);
}

TEST_F(LoginScreen, TextFromTheServiceThatDoesNotFitStaysInTheColumn) {
    // A 300-character code, and an address of over 3000 characters ending in a line break and a
    // control character.
    std::string code(300, 'W'), uri = "https://" + std::string(3000, 'x') + "/device\n\x01";
    for (float scale : {1.0f, 1.5f}) {
        for (auto [w, h] : {std::pair{1120, 740}, std::pair{400, 300}}) {
            toolkit::Headless v(int(float(w) * scale), int(float(h) * scale), scale, &theme_->Shaper);
            for (const std::string& c : {code, std::string("é\n\t"), std::string()}) {
                pending(c, uri);
                auto hits = v.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
                // The expected column is 440 dp, or the whole window if that is narrower, centred:
                // at 1120 px and scale 1 it is 440 px from 340 px; at 400 px and scale 1.5 it is
                // 600 px from 0.
                float column = std::min(440 * scale, float(w) * scale), left = (float(w) * scale - column) / 2;
                auto b = buttons(hits);
                ASSERT_EQ(b.size(), 3u);
                for (const toolkit::RectF& r : b) {
                    // One pixel of slack allows for rounding.
                    EXPECT_GE(r.Min.X, left - 1) << scale << " " << w;
                    EXPECT_LE(r.Max.X, left + column + 1) << scale << " " << w;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvane::gui::screen
