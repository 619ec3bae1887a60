/*
 * Exercises the toolkit through Headless frames: metric rounding, recording and placing with
 * macros, clips and their stencil levels, flex sharing, input routing and keys, the lazy list's
 * position, label layout, the shaper's baking and texture lifetime, and the single-line editor.
 * Most tests draw a frame and then read back what it left: the hit regions that Frame returns, the
 * vertices of the draw data, or widget state. Input set on the Headless (clicks, wheel, keys,
 * typed text) reaches widgets in the frames that follow it. The label tests share one Shaper that
 * their Headless draws with.
 */
#include "gui/toolkit/headless.h"
#include "gui/toolkit/image.h"
#include "gui/toolkit/layout.h"
#include "gui/toolkit/stencil.h"
#include "gui/toolkit/text.h"
#include "gui/toolkit/widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

namespace korvane::gui::toolkit {
namespace {

// Each case multiplies v by the scale, and halves must round away from zero: 1.5 × 13 = 19.5 gives
// 20, 1.25 × 2 = 2.5 gives 3, −0.5 gives −1, and 0.49 gives 0.
TEST(Metric, RoundsHalvesAwayFromZero) {
    struct Case {
        float scale, v;
        int px;
    } cases[] = {{1, 0.5f, 1}, {1, -0.5f, -1}, {1, 0.49f, 0}, {1.5f, 13, 20}, {1.5f, 1, 2}, {1.25f, 2, 3}, {2, 0, 0}};
    for (auto c : cases) {
        // Both of the metric's factors get the same scale, so Dp and Sp must agree on every case.
        Metric m{c.scale, c.scale};
        EXPECT_EQ(m.Dp(c.v), c.px) << c.scale << " × " << c.v;
        EXPECT_EQ(m.Sp(c.v), c.px) << c.scale << " × " << c.v;
    }
}

// A widget of a fixed size that registers its rectangle, so tests can see where layouts put it.
Widget box(int w, int h, uint64_t id) {
    // The hit rectangle is local, so where it ends up shows the offset, scale and clip in force
    // when the widget ran; the baseline is 0.
    return [=](LayoutContext gtx) {
        gtx.Ops->AddHit({{0, 0}, {float(w), float(h)}}, id, HitKind::Click, Cursor::Default);
        return Dimensions{{w, h}, 0};
    };
}

// Returns an empty rectangle when no region has the id, so a missing hit fails the comparison
// instead of crashing.
RectF hitOf(const std::vector<HitRegion>& hits, uint64_t id) {
    for (const HitRegion& h : hits) {
        if (h.Id == id) return h.Rect;
    }
    return {};
}

TEST(Macro, PlacesRecordingAboveLaterDrawingAndMovesItsHits) {
    Headless hl(200, 200);
    const auto& hits = hl.Frame([](LayoutContext gtx) {
        Macro m = Macro::Record(*gtx.Ops);
        FillRect(*gtx.Ops, {{0, 0}, {10, 10}}, {255, 0, 0, 255});
        box(10, 10, 7)(gtx);
        CallOp call = m.Stop();
        FillRect(*gtx.Ops, {{100, 100}, {120, 120}}, {0, 255, 0, 255});  // drawn after, lands beneath
        // The offset applies only to what follows it, here the call, which moves the recorded hit
        // from (0,0)–(10,10) to (50,40)–(60,50).
        Offset off(*gtx.Ops, PointF{50, 40});
        call.Add(*gtx.Ops);
    });
    EXPECT_EQ(hitOf(hits, 7), (RectF{{50, 40}, {60, 50}}));
    auto v = hl.Vertices();
    ASSERT_FALSE(v.empty());
    EXPECT_GE(v.front().X, 99);  // the beneath fill comes first in drawing order
    auto red = std::find_if(v.begin(), v.end(), [](PointF p) { return p.X < 70; });
    ASSERT_NE(red, v.end());
    // Half a pixel of slack below 50 and 40 allows for vertices lying on the fill's edge.
    EXPECT_GE(red->X, 49.5f);
    EXPECT_GE(red->Y, 39.5f);
}

TEST(Macro, ScaledPlacementScalesAboutThePivot) {
    Headless hl(200, 200);
    const auto& hits = hl.Frame([](LayoutContext gtx) {
        Macro m = Macro::Record(*gtx.Ops);
        box(20, 20, 3)(gtx);
        // Scaling by 0.5 about (10,10) maps each corner c to 10 + (c − 10) × 0.5, so 0 goes to 5
        // and 20 goes to 15.
        m.Stop().AddScaled(*gtx.Ops, {10, 10}, 0.5f);
    });
    EXPECT_EQ(hitOf(hits, 3), (RectF{{5, 5}, {15, 15}}));
}

TEST(Macro, ClipsAtThePlaceOfUseAndStacksStencilLevels) {
    Headless hl(200, 200);
    const auto& hits = hl.Frame([](LayoutContext gtx) {
        Macro m = Macro::Record(*gtx.Ops);
        {
            Clip inner(*gtx.Ops, ClipShape::RRect({{0, 0}, {40, 40}}, 8));
            box(40, 40, 1)(gtx);
        }
        CallOp call = m.Stop();
        Clip outer(*gtx.Ops, ClipShape::Ellipse({{0, 0}, {30, 30}}));
        call.Add(*gtx.Ops);
    });
    EXPECT_EQ(hitOf(hits, 1), (RectF{{0, 0}, {30, 30}}));  // cut by the clip where it was placed
    // Each stencil PushBegin callback carries the level its clip was pushed at, so their order
    // shows the outer ellipse beneath the replayed rounded clip.
    std::vector<int> levels;
    const ImDrawList* dl = ImGui::GetDrawData()->CmdLists[0];
    for (const ImDrawCmd& c : dl->CmdBuffer) {
        if (c.UserCallback == &stencil::PushBegin) levels.push_back(stencil::LevelOf(c.UserCallbackData));
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1}));  // the ellipse at 0, the recorded rounded clip above it
}

TEST(Macro, ARecordingPlacedInsideAnotherMovesWithIt) {
    Headless hl(200, 200);
    const auto& hits = hl.Frame([](LayoutContext gtx) {
        Macro a = Macro::Record(*gtx.Ops);  // recorded before the outer recording starts
        FillRect(*gtx.Ops, {{0, 0}, {10, 10}}, {255, 0, 0, 255});
        box(10, 10, 1)(gtx);
        CallOp inner = a.Stop();
        Macro b = Macro::Record(*gtx.Ops);
        {
            Offset off(*gtx.Ops, PointF{5, 0});
            // The inner recording is placed at +5 inside the outer one, and placing the outer one
            // at (100,100) adds to that: the box lands at 105–115 × 100–110.
            inner.Add(*gtx.Ops);
        }
        CallOp outer = b.Stop();
        Offset off(*gtx.Ops, PointF{100, 100});
        outer.Add(*gtx.Ops);
    });
    EXPECT_EQ(hitOf(hits, 1), (RectF{{105, 100}, {115, 110}}));
    // Every vertex must have moved with both offsets, allowing a pixel of slack below 105.
    for (PointF p : hl.Vertices()) EXPECT_GE(p.X, 104) << "a vertex left behind at " << p.X << "," << p.Y;
}

TEST(Flex, RigidThenFlexedShareTheRestAndAlign) {
    Headless hl(300, 100);
    const auto& hits = hl.Frame([](LayoutContext gtx) {
        // With no minimum, the row is as tall as its tallest child (40 px), and Middle centres the
        // others within that height.
        gtx.Constraints.Min = {};
        Flex{Axis::Horizontal, Spacing::End, Alignment::Middle}.Layout(gtx, {
            Rigid(box(50, 20, 1)),
            Flexed(1, [](LayoutContext gtx) { return box(gtx.Constraints.Min.X, 40, 2)(gtx); }),
            Flexed(2, [](LayoutContext gtx) { return box(gtx.Constraints.Min.X, 10, 3)(gtx); }),
        });
    });
    // After the rigid 50 px, the remaining 250 px split 1:2 gives about 83 and 167 px, so box 2
    // spans 50–133 and box 3 spans 133–300. Box 1 (20 px tall) centres at 10–30 and box 3 (10 px
    // tall) at 15–25.
    EXPECT_EQ(hitOf(hits, 1), (RectF{{0, 10}, {50, 30}}));
    EXPECT_EQ(hitOf(hits, 2), (RectF{{50, 0}, {133, 40}}));
    EXPECT_EQ(hitOf(hits, 3), (RectF{{133, 15}, {300, 25}}));
}

TEST(Input, ClicksHoverScrollAndBlocking) {
    Headless hl(200, 200);
    Clickable a, b;
    List list;
    // Draws the list with row 0 clickable, then b at x 120, then, when block is set, a Block
    // region over the whole window.
    auto scene = [&](bool block) {
        return [&, block](LayoutContext gtx) {
            gtx.Constraints = {{0, 0}, {100, 100}};
            list.Layout(gtx, 50, [&](LayoutContext gtx, int i) {
                if (i == 0) return a.Layout(gtx, box(100, 20, 0));
                return box(100, 20, 0)(gtx);
            });
            Offset off(*gtx.Ops, Point{120, 0});
            b.Layout(gtx, box(50, 50, 0));
            if (block) gtx.Ops->AddHit({{0, 0}, {200, 200}}, 0, HitKind::Block, Cursor::Default);
        };
    };
    hl.Frame(scene(false));
    // A click is routed through the regions of the frame before it, so it is read in the next
    // frame.
    hl.Click({10, 10});
    hl.Frame([&](LayoutContext gtx) {
        EXPECT_TRUE(a.Clicked(gtx));
        EXPECT_FALSE(b.Clicked(gtx));
        EXPECT_TRUE(a.Hovered());
        scene(false)(gtx);
    });
    hl.Pointer.Wheel = 45;  // over a row of the list: the list scrolls, not the row
    hl.Frame(scene(false));
    // 45 px of wheel over 20 px rows is two rows (40 px) plus 5.
    EXPECT_EQ(list.Pos.First, 2);
    EXPECT_EQ(list.Pos.Offset, 5);
    // This frame registers the blocking region, so the click that follows is routed against it.
    hl.Frame(scene(true));
    hl.Click({130, 10});
    hl.Frame([&](LayoutContext gtx) {
        EXPECT_FALSE(b.Clicked(gtx));  // a modal layer took it
        EXPECT_FALSE(b.Hovered());
        scene(true)(gtx);
    });
    hl.Click({130, 10});
    hl.Frame([&](LayoutContext gtx) {
        // With a disabled context, Clicked reports nothing.
        EXPECT_FALSE(b.Clicked(gtx.Disabled()));
        scene(false)(gtx);
    });
}

TEST(Input, KeysMatchExactModifiersAndGoToTheFirstReader) {
    Headless hl(10, 10);
    hl.Keys = {{"F", ModCtrl, true}, {"F", ModCtrl | ModShift, true}, {"Escape", ModNone, true}};
    hl.Frame([](LayoutContext gtx) {
        KeyEvent ev;
        // Reading consumes the event. The second Ctrl+F read then finds only the Ctrl+Shift+F
        // event, and modifiers must match exactly.
        EXPECT_TRUE(gtx.Source->ReadKey({"F", ModCtrl}, &ev));
        EXPECT_FALSE(gtx.Source->ReadKey({"F", ModCtrl}));  // read already
        EXPECT_TRUE(gtx.Source->ReadKey({"F", ModCtrl | ModShift}));
        // Escape was sent with no modifiers, so asking for it with Shift finds nothing and leaves
        // the event for the exact read below.
        EXPECT_FALSE(gtx.Source->ReadKey({"Escape", ModShift}));
        EXPECT_TRUE(gtx.Source->ReadKey({"Escape", ModNone}));
    });
}

TEST(List, ReportsPositionAndStaysWithinItsElements) {
    Headless hl(100, 100);
    List list;
    auto frame = [&] {
        hl.Frame([&](LayoutContext gtx) { list.Layout(gtx, 100, [](LayoutContext gtx, int) { return box(80, 20, 0)(gtx); }); });
    };
    frame();
    EXPECT_EQ(list.Pos.First, 0);
    EXPECT_TRUE(list.Pos.BeforeEnd);
    // 100 items of 20 px give a content length of 2000.
    EXPECT_EQ(list.Pos.Length, 2000);
    list.ScrollBy(250);
    frame();
    // 250 px is twelve rows (240 px) plus 10.
    EXPECT_EQ(list.Pos.First, 12);
    EXPECT_EQ(list.Pos.Offset, 10);
    // Scrolling far past the end clamps to 2000 − 100 = 1900 px, which is row 95 at offset 0.
    list.ScrollBy(1e6f);
    frame();
    EXPECT_EQ(list.Pos.First, 95);  // the last five fill the viewport exactly
    EXPECT_EQ(list.Pos.Offset, 0);
    EXPECT_FALSE(list.Pos.BeforeEnd);
    list.ScrollBy(-1e6f);
    frame();
    EXPECT_EQ(list.Pos.First, 0);
    EXPECT_EQ(list.Pos.Offset, 0);
}

// Every label is 14 px with 20 px lines, so heights are multiples of 20 and show the line count.
class LabelTest : public ::testing::Test {
protected:
    Shaper shaper;
    LabelStyle style() {
        LabelStyle s;
        s.Font = {"DejaVu Sans", 400};
        s.Size = 14;
        s.LineHeight = 20;
        return s;
    }
};

TEST_F(LabelTest, WrapsCutsWithEllipsisAndAligns) {
    // The size is asked for before the Headless is built; the baking test below shows that this is
    // enough for FontFor to return a font at once.
    shaper.Prepare(style().Font, 14);
    Headless hl(400, 400, 1, &shaper);
    Dimensions one, wrapped, cut, centred;
    hl.Frame([&](LayoutContext gtx) {
        gtx.Constraints = {{0, 0}, {120, 400}};
        // A maximum width of 120 px makes the long text wrap, and MaxLines 1 cuts it.
        one = Label(gtx, shaper, style(), "Hello");
        wrapped = Label(gtx, shaper, style(), "one two three four five six seven");
        LabelStyle s = style();
        s.MaxLines = 1;
        cut = Label(gtx, shaper, s, "one two three four five six seven");
        gtx.Constraints.Min.X = 120;
        s.Align = TextAlign::Middle;
        centred = Label(gtx, shaper, s, "Hi");
    });
    EXPECT_EQ(one.Size.Y, 20);
    EXPECT_GT(one.Size.X, 20);
    EXPECT_LT(one.Size.X, 60);
    EXPECT_GT(one.Baseline, 0);
    EXPECT_GE(wrapped.Size.Y, 60);  // three or more lines of 20 px
    EXPECT_LE(wrapped.Size.X, 120);
    EXPECT_EQ(cut.Size.Y, 20);
    EXPECT_LE(cut.Size.X, 120);
    EXPECT_EQ(centred.Size.X, 120);  // the minimum width, with the line centred in it
}

TEST_F(LabelTest, BakesTheCharactersTextNeedsOnceEach) {
    shaper.Prepare(style().Font, 14);
    Headless hl(400, 100, 1, &shaper);
    // The font is looked up anew each time, since adding characters makes the next Commit bake
    // every size again.
    auto font = [&] { return shaper.FontFor(style().Font, 14); };
    ASSERT_TRUE(font());
    EXPECT_TRUE(font()->FindGlyphNoFallback(0xE9));     // é: the interface's own
    EXPECT_FALSE(font()->FindGlyphNoFallback(0x3BB));   // λ: only when some text needs it
    auto draw = [&](const char* text) { hl.Frame([&](LayoutContext gtx) { Label(gtx, shaper, style(), text); }); };
    // This frame draws with what is already baked and only notes the Greek block as missing; the
    // block is baked before the next frame.
    draw("Ελλάδα");
    EXPECT_TRUE(shaper.Pending());
    draw("Ελλάδα");
    // λ (U+03BB) and ω (U+03C9) both lie in block 7 of 128 code points, 0x380–0x3FF.
    EXPECT_TRUE(font()->FindGlyphNoFallback(0x3BB));
    EXPECT_TRUE(font()->FindGlyphNoFallback(0x3C9));    // ω: the whole block came with it
    EXPECT_FALSE(shaper.Pending());
    // A character no face has is asked for once, not on every frame.
    draw("中");
    EXPECT_TRUE(shaper.Pending());
    draw("中");
    // No face has U+4E2D, so the glyph stays missing, yet it is not asked for again.
    EXPECT_FALSE(font()->FindGlyphNoFallback(0x4E2D));
    EXPECT_FALSE(shaper.Pending());
}

// A texture backend that counts what it holds.
int liveTextures = 0, alphaUploads = 0;
// Each texture made gets a distinct non-null handle from the running count. The second entry also
// counts alpha uploads, and for null pixels it returns null without counting a live texture. The
// third entry is the delete.
const TextureBackend kCounting{
    [](int, int, const uint8_t*) -> void* { return reinterpret_cast<void*>(intptr_t(++liveTextures)); },
    [](int, int, const uint8_t* px) -> void* { alphaUploads++; return px ? reinterpret_cast<void*>(intptr_t(++liveTextures)) : nullptr; },
    [](void*) { liveTextures--; }};

TEST_F(LabelTest, NewContextBakesEverySizeAgainIntoOneAtlasAndReleaseFreesIt) {
    Headless hl(400, 100, 1, &shaper);
    SetTextureBackend(&kCounting);
    liveTextures = alphaUploads = 0;
    for (float size : {12.f, 14.f}) {  // two batches: two atlases
        shaper.Prepare(style().Font, size);
        ASSERT_TRUE(shaper.Commit());
    }
    EXPECT_EQ(alphaUploads, 2);
    EXPECT_FALSE(shaper.Commit());  // nothing asked: nothing done

    SetTextureBackend(&kCounting);  // a new context: the old textures went with the old one
    // The counting restarts from zero, so the checks below see only the new context's textures.
    liveTextures = alphaUploads = 0;
    EXPECT_TRUE(shaper.Commit());
    EXPECT_EQ(alphaUploads, 1);
    ImFont* f12 = shaper.FontFor(style().Font, 12);
    ImFont* f14 = shaper.FontFor(style().Font, 14);
    ASSERT_TRUE(f12 && f14);
    EXPECT_NE(f12, f14);
    // Both sizes share one ContainerAtlas, because the rebake merged the two batches.
    EXPECT_EQ(f12->ContainerAtlas, f14->ContainerAtlas);
    EXPECT_EQ(liveTextures, 1);

    shaper.Release();
    // Release deletes the single texture through the backend.
    EXPECT_EQ(liveTextures, 0);
    EXPECT_FALSE(shaper.FontFor(style().Font, 14));  // nothing left until the next Commit bakes both again
    EXPECT_TRUE(shaper.Pending());
    // Clears the counting backend so that later tests do not use it.
    SetTextureBackend(nullptr);
}

TEST_F(LabelTest, ReleaseForgetsBakedSizesUntilAskedForAgain) {
    shaper.Prepare(style().Font, 14);
    EXPECT_TRUE(shaper.Commit());
    EXPECT_NE(shaper.FontFor(style().Font, 14), nullptr);
    shaper.Release();
    EXPECT_EQ(shaper.FontFor(style().Font, 14), nullptr);  // nothing baked: the size is asked for again
    // Commit returns true because Release left the 14 px size pending.
    EXPECT_TRUE(shaper.Commit());
    EXPECT_NE(shaper.FontFor(style().Font, 14), nullptr);
}

TEST_F(LabelTest, EditorTakesFocusTypingReplacementAndSubmit) {
    shaper.Prepare(style().Font, 14);
    Headless hl(300, 100, 1, &shaper);
    Editor ed;
    ed.Submit = true;
    auto frame = [&](bool focus = false) {
        hl.Frame([&](LayoutContext gtx) {
            if (focus) ed.Focus(gtx);
            gtx.Constraints = {{200, 0}, {200, 40}};
            ed.Layout(gtx, shaper, style(), {16, 185, 129, 100});
        });
    };
    // Focus asked for in one frame is in force from the next.
    frame(true);
    frame();
    EXPECT_TRUE(ed.Focused());
    EXPECT_TRUE(hl.Input().FrameRequested());  // the frame drew its surroundings with the old focus
    frame();
    EXPECT_FALSE(hl.Input().FrameRequested());
    hl.Typed = "Zür";
    frame();
    EXPECT_EQ(ed.Text(), "Zür");
    ed.SetText("Swi");  // while the field is being typed in
    frame();
    hl.Typed = "t";
    frame();
    // SetText replaced the text while the field was focused, and later typing continues from it.
    EXPECT_EQ(ed.Text(), "Swit");
    hl.Enter = true;
    frame();
    frame();
    // Submitted reports the Enter once, and the read consumes it.
    EXPECT_TRUE(ed.Submitted());
    EXPECT_FALSE(ed.Submitted());  // taken
    EXPECT_EQ(ed.Text(), "Swit");  // Enter inserts nothing
}

}  // namespace
}  // namespace korvane::gui::toolkit
