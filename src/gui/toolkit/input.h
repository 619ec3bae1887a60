// The input source of a window: pointer hover, presses and clicks routed through the hit regions of the
// previous frame, the wheel, key events, keyboard focus, the clipboard and frame requests.
//
// Routing: the topmost region under the pointer decides. Click regions take hover and presses; the wheel goes
// to the topmost Scroll region, passing over Click regions; a Block region stops both. A click is a press
// and a release over the same region.
#pragma once

#include "gui/toolkit/ops.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::gui::toolkit {

// Modifier keys held during a key event.
enum Modifiers : uint8_t { ModNone = 0, ModCtrl = 1, ModShift = 2, ModAlt = 4, ModSuper = 8 };

struct KeyEvent {
    std::string Name;  // "A"…"Z", "0"…"9", ",", ".", "Escape", "Enter", "Tab", "Space", "Up", "F1"…
    uint8_t Mods = ModNone;
    bool Press = true;  // false for a release
};

// Matches key events by name and an exact modifier set.
struct KeyFilter {
    std::string_view Name;
    uint8_t Mods = ModNone;
};

// A fresh identity for an input target (clickables, editors, lists). Never 0.
uint64_t NewTag();

class Source {
public:
    // Whether input reaches widgets at all; a disabled source reports nothing and accepts no requests.
    bool Enabled() const { return enabled_; }

    bool Hovered(uint64_t tag) const { return enabled_ && tag != 0 && hovered_ == tag; }
    bool Pressed(uint64_t tag) const { return enabled_ && tag != 0 && pressed_ == tag; }
    // Takes the clicks completed over the tag's region since the last call (0, 1 or more).
    int TakeClicks(uint64_t tag);
    // Takes the wheel movement (pixels, positive downwards) meant for the tag's Scroll region.
    float TakeScroll(uint64_t tag);

    // The first unread key event of this frame that matches the filter; it is then read for everyone.
    bool ReadKey(const KeyFilter& f, KeyEvent* out = nullptr);

    // Keyboard focus: a request that the editor with this tag takes focus on its next layout.
    void RequestFocus(uint64_t tag) { if (enabled_) focusRequest_ = tag; }
    bool TakeFocusRequest(uint64_t tag);

    void WriteClipboard(std::string_view text);
    // Asks for another frame after this one (animations that are still running).
    void RequestFrame() { if (enabled_) frameRequested_ = true; }
    bool FrameRequested() const { return frameRequested_; }

    // --- the window's side -----------------------------------------------------------------------------
    struct Pointer {
        PointF Pos{-1e9f, -1e9f};
        bool Down = false;
        bool Clicked = false;   // went down since the last frame
        bool Released = false;  // went up since the last frame
        float Wheel = 0;        // pixels, positive downwards
    };
    // Starts a frame: routes the pointer through the last frame's regions and takes the keys that arrived.
    void BeginFrame(const std::vector<HitRegion>& lastHits, const Pointer& p, std::vector<KeyEvent> keys);
    // The pointer shape the hovered region asks for.
    Cursor PointerCursor() const { return cursor_; }
    void SetEnabled(bool on) { enabled_ = on; }
    void ClearFrameRequest() { frameRequested_ = false; }
    uint64_t HoveredTag() const { return hovered_; }
    // Where the markers of the last frame landed (editors use it to find themselves on screen).
    void SetMarkers(std::vector<Marker> m) { markers_ = std::move(m); }
    bool MarkerPos(uint64_t tag, PointF* out) const;

private:
    bool enabled_ = true;
    uint64_t hovered_ = 0, pressed_ = 0, scrollTarget_ = 0, focusRequest_ = 0;
    Cursor cursor_ = Cursor::Default;
    float wheel_ = 0;
    std::vector<std::pair<uint64_t, int>> clicks_;
    std::vector<KeyEvent> keys_;
    std::vector<bool> keyRead_;
    bool frameRequested_ = false;
    std::vector<Marker> markers_;
};

}  // namespace korvane::gui::toolkit
