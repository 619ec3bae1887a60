// The splash, the unreachable screen and the introduction frame by frame: the boot dots, "Try again", the
// pages and the ways out of them, and which of the screens keep asking for frames.
#include "gui/screen/frames_test.h"

namespace korvane::gui::screen {
namespace {

using namespace std::chrono_literals;

TEST(SplashDots, OneLitAtATimeNoneAtRest) {
    struct Case {
        float phase;
        int dot;
    } cases[] = {{0, 0}, {0.33f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}, {0.999f, 2}, {1, 3}};
    for (const Case& c : cases) EXPECT_EQ(activeDot(c.phase), c.dot) << c.phase;
}

using EntryScreens = Frames;

TEST_F(EntryScreens, OnlyTheSplashAndAPendingSignInAnimate) {
    app::State pending = signedOutState();
    pending.Login.Status = "pending";
    app::State intro = signedOutState(false), down = signedOutState();
    down.Link = app::LinkPhase::LinkDown;
    down.LinkDetail = "Korvane's background service isn't running.";
    struct Case {
        std::string name;
        app::State s;
        bool settings;
        bool animates;
    } cases[] = {
        {"splash", app::initialState(), false, true},
        {"unreachable", down, false, false},
        {"onboarding", intro, false, false},
        {"sign-in", signedOutState(), false, false},
        {"approval", pending, false, true},
        {"settings", [] {
             app::State s = signedOutState();
             s.Status.Authenticated = true;
             return s;
         }(), true, false},
    };
    for (bool still : {false, true}) {
        theme_->ReduceMotion = still;
        for (const Case& c : cases) {
            state = c.s;
            if (c.settings) shell->ShowSettings();
            draw();
            now += 16ms;
            draw();
            EXPECT_EQ(view.Input().FrameRequested(), c.animates && !still) << c.name << (still ? " at rest" : "");
        }
    }
}

TEST_F(EntryScreens, TryAgainCutsTheWaitAtOnce) {
    state = signedOutState();
    state.Link = app::LinkPhase::LinkDown;
    auto b = buttons(draw());
    ASSERT_EQ(b.size(), 1u);
    clickAt(middle(b[0]));
    EXPECT_EQ(run(), 0u);  // not a task: it only signals the connection loop
    EXPECT_EQ(ctl->State().LinkDetail, "Looking for the Korvane background service…");
}

class Introduction : public Frames {
protected:
    void SetUp() override {
        Frames::SetUp();
        state = signedOutState(false);
    }
    // Skip, the three dots, the main button, "I already have an account".
    std::vector<toolkit::RectF> controls() {
        auto b = buttons(draw());
        EXPECT_EQ(b.size(), 6u);
        return b;
    }
};

TEST_F(Introduction, ContinueThroughThePagesThenGetStarted) {
    auto b = controls();
    clickAt(middle(b[4]));
    EXPECT_EQ(shell->OnboardingScreen().Page(), 1);
    clickAt(middle(b[4]));
    EXPECT_EQ(shell->OnboardingScreen().Page(), 2);
    EXPECT_FALSE(ctl->State().SeenOnboarding);
    clickAt(middle(controls()[4]));  // "Get started"
    EXPECT_EQ(shell->OnboardingScreen().Page(), 2);
    EXPECT_TRUE(ctl->State().SeenOnboarding);
}

TEST_F(Introduction, DotsChooseAPageAndEitherLinkEndsIt) {
    for (size_t link : {size_t(0), size_t(5)}) {
        SetUp();
        auto b = controls();
        clickAt(middle(b[2]));
        EXPECT_EQ(shell->OnboardingScreen().Page(), 1);
        clickAt(middle(controls()[3]));
        EXPECT_EQ(shell->OnboardingScreen().Page(), 2);
        clickAt(middle(controls()[1]));
        EXPECT_EQ(shell->OnboardingScreen().Page(), 0);
        EXPECT_FALSE(ctl->State().SeenOnboarding);
        clickAt(middle(controls()[link]));
        EXPECT_TRUE(ctl->State().SeenOnboarding) << link;
        EXPECT_EQ(shell->OnboardingScreen().Page(), 0);
    }
}

TEST_F(Introduction, AShortWindowScrollsThePageOnly) {
    for (float scale : {1.0f, 1.5f}) {
        toolkit::Headless v(int(910 * scale), int(480 * scale), scale, &theme_->Shaper);
        for (int p : {0, 1, 2}) {
            shell->OnboardingScreen().ShowPage(p);
            auto hits = v.Frame([&](toolkit::LayoutContext gtx) { shell->Layout(gtx, now); }, now);
            bool scrolls = std::any_of(hits.begin(), hits.end(), [](const toolkit::HitRegion& h) { return h.Kind == toolkit::HitKind::Scroll; });
            EXPECT_TRUE(scrolls) << p;
            // The main button and the link stay at the bottom of the window, in view.
            auto b = buttons(hits);
            ASSERT_EQ(b.size(), 6u);
            EXPECT_NEAR(b[5].Max.Y, (480 - 28) * scale, 2);
            EXPECT_LE(b[0].Max.Y, b[1].Min.Y);
        }
    }
}

}  // namespace
}  // namespace korvane::gui::screen
