// The modal confirmation card, the scroll list with edge fades, and the location search field.
#pragma once

#include "gui/kit/press.h"

#include <string>

namespace korvane::gui::kit {

enum class DialogStyle : uint8_t { DialogAccent = 0, DialogDanger = 1, DialogOutline = 2, DialogSafe = 3 };
using enum DialogStyle;

struct DialogAction {
    std::string Title;
    DialogStyle Style = DialogAccent;
};

class Dialog {
public:
    toolkit::VectorIcon Icon;  // may be empty
    NRGBA IconTint;       // alpha 0: Accent
    std::string Title, Message;
    DialogAction Primary, Second;  // Second with an empty title is not shown

    void Open() { open_ = true; }
    void Close() { open_ = false; }
    bool Showing() const { return open_; }
    // Reads this frame's input: true exactly when the primary action was chosen. The secondary action, the
    // scrim and Escape close the dialog.
    bool Update(LayoutContext gtx);
    // Closed: nothing (the maximum constraint). Open: the scrim over the window and the card centred on it.
    Dimensions Layout(LayoutContext gtx, theme::Theme& th);

private:
    Dimensions button(LayoutContext gtx, theme::Theme& th, Pressable& p, const DialogAction& a);
    bool open_ = false;
    Pressable primary_, secondary_, scrim_;
};

class Scroll {
public:
    toolkit::List List;
    bool Overflowed = false;  // set by every Layout

    using Element = toolkit::List::Element;
    // The list with a fade at each edge that has more beyond it and a position thumb, when it overflows.
    Dimensions Layout(LayoutContext gtx, int count, const Element& element);
    // The widget centred in the available space, or scrolling from the top when taller than it.
    Dimensions Centered(LayoutContext gtx, const Widget& w);
};

// Twelve bands dissolving into Background over min(height ÷ 3, 28 dp) at the top or bottom of a box.
void EdgeFade(LayoutContext gtx, int width, int height, bool top);

class SearchField {
public:
    toolkit::Editor Editor;
    Pressable Clear;
    std::string Hint;
    float Height = 44;  // dp
    float Radius = 14;  // dp

    Dimensions Layout(LayoutContext gtx, theme::Theme& th);
    void Focus(LayoutContext gtx) { Editor.Focus(gtx); }
    const std::string& Text() const { return Editor.Text(); }
};

// A search field with the hint: 44 dp high, radius 14 dp, single line, Enter submits.
std::unique_ptr<SearchField> NewSearchField(std::string hint);

}  // namespace korvane::gui::kit
