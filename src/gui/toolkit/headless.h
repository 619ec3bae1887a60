// Frames without a window, for tests: a toolkit context, a glyph atlas and an input source, with the
// pointer and keys set by hand. Nothing is rendered; the operation list can be inspected.
#pragma once

#include "gui/toolkit/context.h"
#include "gui/toolkit/input.h"
#include "gui/toolkit/ops.h"

#include <functional>
#include <string>
#include <vector>

struct ImGuiContext;

namespace korvane::gui::toolkit {

class Shaper;

class Headless {
public:
    // A viewport of w × h px at the scale (px per dp and per sp). Text needs the shaper.
    Headless(int w, int h, float scale = 1, Shaper* text = nullptr);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // Input for the next frame.
    Source::Pointer Pointer;
    std::vector<KeyEvent> Keys;
    // Moves the pointer to p for the next frame (no buttons).
    void Hover(PointF p);
    // Presses and releases the main button at p over the next frame: a click.
    void Click(PointF p);
    // Text typed, and the Enter key held, during the next frame (for the focused editor).
    std::string Typed;
    bool Enter = false;

    // Runs one frame: fn draws under constraints exactly the viewport. Returns the frame's hit regions.
    const std::vector<HitRegion>& Frame(const std::function<void(LayoutContext)>& fn,
                                        FrameTime now = FrameClock::now());
    // The vertices the last frame draws, in window pixels, in drawing order.
    std::vector<PointF> Vertices() const;
    Source& Input() { return source_; }
    uint64_t Frames() const { return frames_; }

private:
    ImGuiContext* ctx_;
    int w_, h_;
    float scale_;
    Shaper* text_;
    Source source_;
    std::vector<HitRegion> hits_;
    std::vector<PointF> vertices_;
    uint64_t frames_ = 0;
};

}  // namespace korvane::gui::toolkit
