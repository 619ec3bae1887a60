/*
 * Tests the kit widgets without a window. Each test runs frames on a Headless surface and lays
 * widgets out inside the frame callback. It then checks the sizes returned, the hit regions the
 * frame recorded, or the vertices it drew. Input such as Click, Hover, Keys or Pointer is staged
 * on the Headless object between frames and is read by the next frame. The KitTest fixture
 * prepares a theme at scale 1 and a 400 × 400 surface that shares the theme's shaper, and runs one
 * empty frame before each test.
 */
#include "gui/icons/icons.h"
#include "gui/kit/dialog.h"
#include "gui/kit/location.h"
#include "gui/kit/status.h"
#include "gui/toolkit/headless.h"

#include <gtest/gtest.h>

namespace korvane::gui::kit {
namespace {

using namespace std::chrono_literals;
using toolkit::Headless;
using toolkit::Point;
using toolkit::RectF;

// A widget of a fixed size that registers its rectangle, so tests see where layouts put it.
Widget box(int w, int h, uint64_t id) {
    // Captures by value because the widget runs after box returns. The region starts at the
    // widget's local origin, so the rectangle the frame records shows whatever offset the
    // enclosing layout applied.
    return [=](LayoutContext gtx) {
        gtx.Ops->AddHit({{0, 0}, {float(w), float(h)}}, id, toolkit::HitKind::Click, toolkit::Cursor::Default);
        return Dimensions{{w, h}, 0};
    };
}

// Returns the first region with the id, or a default rectangle when no region has it; the tests
// check that case with Empty().
RectF hitOf(const std::vector<toolkit::HitRegion>& hits, uint64_t id) {
    for (const auto& h : hits) {
        if (h.Id == id) return h.Rect;
    }
    return {};
}

TEST(Shapes, RoundedCornersAndInsideStrokes) {
    Headless hl(10, 10);
    hl.Frame([](LayoutContext gtx) {
        struct Case {
            int w, h;
            float r;
            float scale, px;
        } cases[] = {{10, 40, 999, 1, 5}, {41, 41, 999, 1, 20}, {100, 50, 14, 1, 14}, {100, 50, 14, 1.5f, 21}, {8, 8, 0, 1, 0}};
        // The expected radius is min(half the shorter side, Dp(r)) with integer halving. A 10 × 40
        // box at 999 dp gives 5 px and 41 × 41 gives 20 px. A 100 × 50 box at 14 dp and scale 1.5
        // gives 21 px, and 0 dp gives a square corner.
        for (auto c : cases) {
            gtx.Metric = {c.scale, c.scale};
            EXPECT_EQ(RRect(gtx, c.w, c.h, c.r).radius, c.px) << c.w << "×" << c.h << " r" << c.r << " @" << c.scale;
        }
        struct Stroke {
            float dp, scale, inset;
            int width;
        } strokes[] = {{1, 1, 0.5f, 1}, {2, 1, 1, 2}, {1, 1.5f, 1, 2}, {0, 1, 0, 0}};
        // The stroke width is whole px and the inset is half of it. As the expected values show, 1
        // dp at scale 1.5 becomes 2 px with inset 1, and 0 dp draws nothing.
        for (auto s : strokes) {
            gtx.Metric = {s.scale, s.scale};
            StrokeGeometry g = StrokeInsideGeometry(gtx, s.dp);
            EXPECT_EQ(g.inset, s.inset) << s.dp << " dp @" << s.scale;
            EXPECT_EQ(g.width, s.width) << s.dp << " dp @" << s.scale;
        }
    });
}

TEST(Wrap, CentresGreedyRows) {
    Headless hl(100, 200);
    Dimensions none, wide, three;
    // The gap is 10 px and the row gap 5 px, in a 100 px width. The first two boxes fill 40 + 10 +
    // 40 = 90 px, so the third needs 140 px and starts a second row at y = 20 + 5. The row of 90
    // starts at x = (100 − 90) / 2 = 5, and the lone 130 px box at (100 − 130) / 2 = −15.
    const auto& hits = hl.Frame([&](LayoutContext gtx) {
        gtx.Constraints = {{0, 0}, {100, 200}};
        none = Wrap(gtx, 10, 5, {});
        wide = Wrap(gtx, 10, 5, {box(130, 10, 9)});
        three = Wrap(gtx, 10, 5, {box(40, 10, 1), box(40, 20, 2), box(40, 10, 3)});
    });
    EXPECT_EQ(none.Size, (Point{0, 0}));
    EXPECT_EQ(wide.Size, (Point{130, 10}));
    EXPECT_EQ(hitOf(hits, 9).Min.X, -15);  // an over-wide widget sits alone, centred
    EXPECT_EQ(three.Size, (Point{90, 20 + 5 + 10}));
    EXPECT_EQ(hitOf(hits, 1), (RectF{{5, 5}, {45, 15}}));   // centred in its row's height
    EXPECT_EQ(hitOf(hits, 2), (RectF{{55, 0}, {95, 20}}));
    EXPECT_EQ(hitOf(hits, 3), (RectF{{30, 25}, {70, 35}}));  // the second row, centred alone
}

TEST(Animation, TweenEasesAndPhaseLoops) {
    Headless hl(10, 10);
    toolkit::FrameTime t0 = toolkit::FrameClock::now();
    hl.Frame([&](LayoutContext gtx) {
        // The first call only places the tween at 1, and a call at the same instant changes
        // nothing. After 70 ms of a 140 ms run the value moves by 0.5, to 0.5, and ease(0.5) = 1 −
        // 0.5³ = 0.875. It asks for another frame because 0 has not been reached. Instant and
        // zero-length moves jump straight to the target.
        Tween tw;
        EXPECT_EQ(tw.Towards(gtx, t0, 1, 140ms, false), 1);  // the first call only places it
        EXPECT_EQ(tw.Towards(gtx, t0, 0, 140ms, false), 1);  // no time has passed
        EXPECT_FLOAT_EQ(tw.Towards(gtx, t0 + 70ms, 0, 140ms, false), 0.875f);
        EXPECT_FLOAT_EQ(tw.value, 0.5f);
        EXPECT_TRUE(gtx.Source->FrameRequested());
        EXPECT_EQ(tw.Towards(gtx, t0 + 80ms, 0.25f, 140ms, true), ease(0.25f));
        EXPECT_EQ(tw.Towards(gtx, t0 + 90ms, 1, 0ns, false), 1);

        Animation a;
        // With reduced motion the phase is 1 and the start time stays unset. The next call starts
        // the clock, so 2.25 periods later the phase is 0.25. After Reset the test expects a fresh
        // start, so the phase is 0.
        EXPECT_EQ(a.Phase(gtx, t0, 1s, true), 1);
        EXPECT_EQ(a.start, toolkit::FrameTime{});
        EXPECT_EQ(a.Phase(gtx, t0, 1s, false), 0);
        EXPECT_FLOAT_EQ(a.Phase(gtx, t0 + 2250ms, 1s, false), 0.25f);
        a.Reset();
        EXPECT_EQ(a.Phase(gtx, t0 + 5s, 1s, false), 0);
    });
    EXPECT_EQ(ease(0), 0);
    EXPECT_EQ(ease(1.5f), 1);
    EXPECT_FLOAT_EQ(ease(0.5f), 0.875f);
}

TEST(Glow, QuantisesIntensityAndFallsOffToTheRim) {
    // Reads the alpha byte of the pixel at (31, 31) in a 64 px wide RGBA image, or −1 when glowArt
    // returns no image.
    auto n = [](float level) { auto img = glowArt(level); return img ? img->Pixels()[size_t(31 * 64 + 31) * 4 + 3] : -1; };
    EXPECT_EQ(n(0.02f), -1);  // k = 0.2 at phase 0: rounds to nothing
    auto full = glowArt(1);
    ASSERT_TRUE(full);
    auto alpha = [&](int x, int y) { return full->Pixels()[size_t(y * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(31, 31), 244);
    EXPECT_EQ(alpha(32, 32), 244);
    EXPECT_EQ(alpha(0, 31), 0);  // on the inscribed circle
    EXPECT_EQ(alpha(0, 0), 0);
    // Phase 0 and 0.5 at intensity 1 give steps 2 and 3 of 16.
    EXPECT_EQ(glowArt(0.1f)->Pixels()[size_t(31 * 64 + 31) * 4 + 3], int(255.0 * 2 / 16 * (1 - 0.02245) * (1 - 0.02245) + 0.5));
    EXPECT_EQ(glowArt(0.2f)->Pixels()[size_t(31 * 64 + 31) * 4 + 3], int(255.0 * 3 / 16 * (1 - 0.02245) * (1 - 0.02245) + 0.5));
}

TEST(Pressable, DisabledTakesNothingAndFillsFollowState) {
    Headless hl(100, 100);
    Pressable p;
    p.Disabled = true;
    auto scene = [&](LayoutContext gtx) { p.Layout(gtx, box(50, 50, 0)); };
    // The disabled press is laid out first so that a region would exist if Pressable registered
    // one. The next frame must then report no click, no hover and no fill.
    hl.Frame(scene);
    hl.Click({10, 10});
    hl.Frame([&](LayoutContext gtx) {
        EXPECT_FALSE(p.Clicked(gtx));
        EXPECT_FALSE(p.Hovered());
        // Clicked runs before the scene is laid out, which is the order press.h asks for within a
        // frame.
        EXPECT_FALSE(p.Fill(theme::Raised));
        scene(gtx);
    });
    p.Disabled = false;
    hl.Frame(scene);
    hl.Hover({10, 10});
    hl.Frame([&](LayoutContext gtx) {
        p.Clicked(gtx);
        // Hovering alone gives the colour unchanged; holding the pointer down gives the 4 % White
        // tint.
        EXPECT_EQ(p.Fill(theme::Raised), theme::Raised);
        scene(gtx);
    });
    hl.Pointer.Down = hl.Pointer.Clicked = true;
    hl.Frame([&](LayoutContext gtx) {
        p.Clicked(gtx);
        EXPECT_EQ(p.Fill(theme::Raised), theme::Tint(theme::Raised, theme::White, 0.04f));
        scene(gtx);
    });
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The theme is prepared at scale 1 so dp equals px and the tests can compare exact pixel
        // sizes.
        auto t = theme::New();
        ASSERT_TRUE(t);
        th = std::move(*t);
        th->Prepare({1, 1});
        hl = std::make_unique<Headless>(400, 400, 1, &th->Shaper);
        hl->Frame([](LayoutContext) {});
    }
    std::unique_ptr<theme::Theme> th;
    std::unique_ptr<Headless> hl;
};

TEST_F(KitTest, TilesAddTheirSpacingAndFlagsKeepFourByThree) {
    Dimensions plain, withSub, title, sub, flag20, placeholder;
    hl->Frame([&](LayoutContext gtx) {
        gtx.Constraints = {{0, 0}, {300, 400}};
        LocationTile t;
        t.Code = "de";
        t.Title = "Germany";
        plain = t.Layout(*th, gtx);
        t.Subtitle = "Frankfurt";
        withSub = t.Layout(*th, gtx);
        title = th->Label(gtx, theme::Callout.Lines(1), "Germany");
        sub = th->Label(gtx, theme::Footnote.Sized(12).Lines(1), "Frankfurt");
        flag20 = FlagTile(gtx, *th, "se", {}, {}, 20);
        placeholder = FlagTile(gtx, *th, "deu", {}, {}, 26);
    });
    // Without a subtitle the padding is 8 dp top and bottom, so +16. With one it is 9 + 9 = 18,
    // plus the 1 dp gap between the lines.
    EXPECT_EQ(plain.Size.Y, title.Size.Y + 16);
    EXPECT_EQ(withSub.Size.Y, title.Size.Y + 1 + sub.Size.Y + 18);
    // The height is width × 3 / 4 in integers: 20 → 15 and 26 → 19. The three-letter code gets the
    // same box as a real flag.
    EXPECT_EQ(flag20.Size, (Point{20, 15}));
    EXPECT_EQ(placeholder.Size, (Point{26, 19}));
}

TEST_F(KitTest, DialogClosesOnScrimSecondAndEscape) {
    Dialog d;
    d.Title = "Disconnect VPN?";
    d.Message = "Your connection will no longer be protected.";
    d.Primary = {"Disconnect", DialogDanger};
    int chosen = 0;
    auto frame = [&] {
        return hl->Frame([&](LayoutContext gtx) {
            if (d.Update(gtx)) chosen++;
            d.Layout(gtx, *th);
        });
    };
    d.Open();
    const auto& hits = frame();
    int clickables = 0;
    for (const auto& h : hits) clickables += h.Kind == toolkit::HitKind::Click;
    // Only click regions are counted. Because Second has an empty title, just the scrim and the
    // primary button take clicks.
    EXPECT_EQ(clickables, 2);  // the scrim and one button: no second action
    hl->Click({5, 5});         // the scrim
    frame();
    EXPECT_FALSE(d.Showing());
    EXPECT_EQ(chosen, 0);

    d.Open();
    frame();
    // The centre of the 400 × 400 surface lies on the card, which must not pass the click through
    // to the scrim.
    hl->Click({200, 200});  // the card, between its texts: nothing happens
    frame();
    EXPECT_TRUE(d.Showing());
    hl->Keys = {{"Escape", toolkit::ModNone, true}};
    frame();
    EXPECT_FALSE(d.Showing());

    d.Open();
    const auto& h2 = frame();
    // Relies on the primary button's region being recorded last in the frame.
    toolkit::RectF button = h2.back().Rect;  // the last region is the primary button
    hl->Click({(button.Min.X + button.Max.X) / 2, (button.Min.Y + button.Max.Y) / 2});
    frame();
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(d.Showing());
}

TEST_F(KitTest, ScrollShowsFadesAndThumbOnlyWhenOverflowing) {
    Scroll s;
    std::vector<toolkit::PointF> v;
    auto frame = [&](int count) {
        hl->Frame([&](LayoutContext gtx) {
            gtx.Constraints = {{100, 0}, {100, 120}};
            s.Layout(gtx, count, [](LayoutContext gtx, int) { return box(100, 30, 0)(gtx); });
        });
        v = hl->Vertices();
    };
    // Three 30 px rows fill 90 of the 120 px, so nothing overflows and no vertices are drawn.
    frame(3);
    EXPECT_FALSE(s.Overflowed);
    EXPECT_TRUE(v.empty());  // the elements draw nothing: no fades, no thumb
    frame(20);
    EXPECT_TRUE(s.Overflowed);
    auto any = [&](auto pred) { return std::any_of(v.begin(), v.end(), pred); };
    // Each check looks at the left half of the viewport, within 10 px of its top or bottom edge.
    // At the start only the bottom has more beyond it; after scrolling far past the end only the
    // top does.
    EXPECT_FALSE(any([](toolkit::PointF p) { return p.Y < 10 && p.X < 50; }));  // at the top: no top fade
    EXPECT_TRUE(any([](toolkit::PointF p) { return p.Y > 110 && p.X < 50; }));  // the bottom fade
    s.List.ScrollBy(1e6f);
    frame(20);
    EXPECT_TRUE(any([](toolkit::PointF p) { return p.Y < 10 && p.X < 50; }));
    EXPECT_FALSE(any([](toolkit::PointF p) { return p.Y > 110 && p.X < 50; }));
}

TEST_F(KitTest, EdgeFadeBandsOfAShortViewport) {
    // A 30 px high box drawn at the top. The test expects 4 vertices per band and nothing lower
    // than 12.5 px.
    hl->Frame([&](LayoutContext gtx) { EdgeFade(gtx, 50, 30, true); });
    float maxY = 0;
    for (auto p : hl->Vertices()) maxY = std::max(maxY, p.Y);
    EXPECT_EQ(hl->Vertices().size(), 12u * 4);  // twelve 1 px bands
    EXPECT_LE(maxY, 12.5f);
}

TEST_F(KitTest, SearchFieldClearEmptiesTheEditor) {
    auto f = NewSearchField("Search country or city");
    f->Editor.SetText("Swi");
    // Zeroing the minimum lets the field take its own size instead of being stretched to the
    // surface.
    auto frame = [&] { return hl->Frame([&](LayoutContext gtx) { gtx.Constraints.Min = {}; f->Layout(gtx, *th); }); };
    const auto& hits = frame();
    // The Clear button is found by its clickable's tag. Its region is absent once the editor is
    // empty.
    RectF clear = hitOf(hits, f->Clear.Click.Tag());
    ASSERT_FALSE(clear.Empty());  // shown while there is text
    hl->Click({(clear.Min.X + clear.Max.X) / 2, (clear.Min.Y + clear.Max.Y) / 2});
    const auto& after = frame();
    EXPECT_EQ(f->Text(), "");
    EXPECT_TRUE(hitOf(after, f->Clear.Click.Tag()).Empty());
}

TEST_F(KitTest, BusyCTATakesNoInput) {
    Pressable p;
    CTA c{&p, "Sign In", true};
    const auto& hits = hl->Frame([&](LayoutContext gtx) { c.Layout(*th, gtx); });
    // Busy disables the pressable, and a disabled Pressable lays out without its clickable, so no
    // region carries its tag.
    EXPECT_TRUE(p.Disabled);
    EXPECT_TRUE(hitOf(hits, p.Click.Tag()).Empty());
    c.Busy = false;
    const auto& h2 = hl->Frame([&](LayoutContext gtx) { c.Layout(*th, gtx); });
    EXPECT_FALSE(p.Disabled);
    EXPECT_EQ(hitOf(h2, p.Click.Tag()).Max.Y, 54);
}

}  // namespace
}  // namespace korvane::gui::kit
