// Stateful input widgets: the clickable area, the boolean switch, the single-line editor and the lazily
// laid-out vertical list. Each lives in the screen that owns it, for as long as the window.
#pragma once

#include "gui/toolkit/context.h"
#include "gui/toolkit/input.h"
#include "gui/toolkit/text.h"

#include <functional>
#include <string>
#include <string_view>

namespace korvane::gui::toolkit {

// A widget area that reports hover, press and clicks and shows the pointing hand over itself.
class Clickable {
public:
    Clickable() : tag_(NewTag()) {}
    Clickable(Clickable&& o) noexcept : tag_(o.tag_), hovered_(o.hovered_), pressed_(o.pressed_) { o.tag_ = NewTag(); }
    Clickable& operator=(Clickable&& o) noexcept;
    Clickable(const Clickable&) = delete;
    Clickable& operator=(const Clickable&) = delete;

    // Takes the clicks completed since the last call; true when there was at least one. Call it before
    // Layout in a frame. Without input it reports nothing.
    bool Clicked(LayoutContext gtx);
    // Hover and press state as of the last Clicked or Layout of this frame.
    bool Hovered() const { return hovered_; }
    bool Pressed() const { return pressed_; }
    // Lays w out and takes input over its rectangle (when gtx has input).
    Dimensions Layout(LayoutContext gtx, const Widget& w);
    uint64_t Tag() const { return tag_; }

private:
    void refresh(const LayoutContext& gtx);
    uint64_t tag_;
    bool hovered_ = false, pressed_ = false;
};

// A boolean that flips when its area is clicked.
struct Bool {
    bool Value = false;
    Clickable Click;
    // Flips Value for every click since the last call; true when the value changed.
    bool Update(LayoutContext gtx);
    Dimensions Layout(LayoutContext gtx, const Widget& w);
};

// A single-line text editor: the toolkit's text input, drawn transparently so the caller's own shape
// shows beneath. Enter either submits (Submit set: nothing is inserted) or is ignored.
class Editor {
public:
    Editor() : tag_(NewTag()) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool Submit = false;
    float LineHeightScale = 1;  // multiplies the style's line height

    // The current text, unchanged.
    const std::string& Text() const { return text_; }
    int Len() const { return int(text_.size()); }
    // Replaces the text, also while the editor is being typed in.
    void SetText(std::string_view text);
    // Whether the editor held keyboard focus on its last layout.
    bool Focused() const { return focused_; }
    // Asks for keyboard focus on the next layout (nothing without input).
    void Focus(LayoutContext gtx);
    // Takes a pending Enter press (Submit mode).
    bool Submitted();

    // Fills the constraints' width, one line high; text and caret in style.Color, selection in selection.
    // Without input it only shows the text.
    Dimensions Layout(LayoutContext gtx, Shaper& shaper, const LabelStyle& style, NRGBA selection);

private:
    uint64_t tag_;
    std::string text_;
    std::string pending_;
    bool hasPending_ = false, focused_ = false, submitted_ = false, focusing_ = false;
    PointF lastLocal_, shift_;  // where the last layout drew, and how far the frame then moved it
};

// Where a list is scrolled to.
struct Position {
    int First = 0;      // index of the first visible element
    int Offset = 0;     // how far that element is scrolled out at the top, px
    bool BeforeEnd = false;  // the end of the last element is below the viewport
    int Length = 0;     // estimated length of all elements, px
    int Count = 0;      // elements visible
};

// A vertical list that lays out only the elements it shows; the wheel scrolls it.
class List {
public:
    List() : tag_(NewTag()) {}
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    Position Pos;
    using Element = std::function<Dimensions(LayoutContext, int)>;
    // Lays out elements from Pos within the constraints; the size is the constraints' width (or the widest
    // element) by the visible height.
    Dimensions Layout(LayoutContext gtx, int count, const Element& element);
    // Scrolls by px (positive: towards the end) on the next layout.
    void ScrollBy(float px) { pending_ += px; }
    void ScrollToTop() { Pos.First = 0, Pos.Offset = 0, pending_ = 0; }

private:
    uint64_t tag_;
    float pending_ = 0;
    std::vector<int> sizes_;  // known element heights, -1 unknown
};

}  // namespace korvane::gui::toolkit
