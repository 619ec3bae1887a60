#include "gui/toolkit/widgets.h"

#include "gui/toolkit/ops.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

namespace korvane::gui::toolkit {

// ---------------------------------------------------------------------------------------------------------
// Clickable and Bool

Clickable& Clickable::operator=(Clickable&& o) noexcept {
    if (this != &o) {
        tag_ = o.tag_, hovered_ = o.hovered_, pressed_ = o.pressed_;
        o.tag_ = NewTag();
    }
    return *this;
}

void Clickable::refresh(const LayoutContext& gtx) {
    hovered_ = gtx.Enabled() && gtx.Source->Hovered(tag_);
    pressed_ = gtx.Enabled() && gtx.Source->Pressed(tag_);
}

bool Clickable::Clicked(LayoutContext gtx) {
    refresh(gtx);
    return gtx.Enabled() && gtx.Source->TakeClicks(tag_) > 0;
}

Dimensions Clickable::Layout(LayoutContext gtx, const Widget& w) {
    refresh(gtx);
    Dimensions d = w ? w(gtx) : Dimensions{};
    if (gtx.Enabled()) {
        gtx.Ops->AddHit({{0, 0}, {float(d.Size.X), float(d.Size.Y)}}, tag_, HitKind::Click, Cursor::Hand);
    }
    return d;
}

bool Bool::Update(LayoutContext gtx) {
    if (!gtx.Enabled()) return false;
    int n = gtx.Source->TakeClicks(Click.Tag());
    (void)Click.Clicked(gtx);
    if (n % 2 == 1) Value = !Value;
    return n % 2 == 1;
}

Dimensions Bool::Layout(LayoutContext gtx, const Widget& w) {
    Update(gtx);
    return Click.Layout(gtx, w);
}

// ---------------------------------------------------------------------------------------------------------
// Editor

void Editor::SetText(std::string_view text) {
    if (focused_) {
        pending_.assign(text);  // the active input owns its buffer: the change goes through its callback
        hasPending_ = true;
    }
    text_.assign(text);
}

void Editor::Focus(LayoutContext gtx) {
    if (gtx.Enabled()) gtx.Source->RequestFocus(tag_);
}

bool Editor::Submitted() {
    bool s = submitted_;
    submitted_ = false;
    return s;
}

Dimensions Editor::Layout(LayoutContext gtx, Shaper& shaper, const LabelStyle& style, NRGBA selection) {
    Ops& ops = *gtx.Ops;
    ImFont* font = shaper.FontFor(style.Font, style.Size);
    shaper.Cover(font, text_);
    float size = style.Size * shaper.RealPerEm(font);
    int lineH = std::max(1, RoundPx((style.LineHeight > 0 ? style.LineHeight : size) * LineHeightScale));
    Point sz = gtx.Constraints.Constrain({gtx.Constraints.Max.X, lineH});
    if (!font || !ImGui::GetCurrentContext()) return {sz, 0};
    if (!gtx.Enabled()) {
        // Without input (a measuring pass, a dimmed form) the text is only shown: the toolkit's input
        // must be submitted once per frame.
        LabelStyle ls = style;
        ls.LineHeight = float(lineH);
        ls.MaxLines = 1;
        LayoutContext cg = gtx;
        cg.Constraints = Constraints::Exact(sz);
        Label(cg, shaper, ls, text_);
        return {sz, 0};
    }

    // Where the frame put this editor last time: the input must sit there on screen to take the mouse,
    // while its drawing goes where this frame's layout is, to be moved with it.
    PointF local = ops.Origin();
    if (PointF last; gtx.Source->MarkerPos(tag_, &last)) {
        PointF shift = last - lastLocal_;
        if (shift != shift_) gtx.Source->RequestFrame();  // the layout moved: settle again
        shift_ = shift;
    }
    lastLocal_ = local;
    PointF screen = local + shift_;
    ops.AddMarker(tag_, {0, 0});
    ops.AddHit({{0, 0}, {float(sz.X), float(sz.Y)}}, tag_, HitKind::Click, Cursor::Text);

    Macro m = Macro::Record(ops);
    ImGui::SetCursorScreenPos({screen.X, screen.Y});
    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(size / font->FontSize);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, std::floor((float(sz.Y) - size) / 2)});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
    auto c = [](NRGBA v) { return ImVec4(v.R / 255.f, v.G / 255.f, v.B / 255.f, v.A / 255.f); };
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, c(style.Color));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, c(selection));
    ImGui::SetNextItemWidth(float(sz.X));
    if (gtx.Source->TakeFocusRequest(tag_)) {
        ImGui::SetKeyboardFocusHere();
        focusing_ = true;
    }
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackAlways;
    if (Submit) flags |= ImGuiInputTextFlags_EnterReturnsTrue;
    ImGui::PushID(static_cast<int>(tag_));
    auto cb = [](ImGuiInputTextCallbackData* data) -> int {
        auto* e = static_cast<Editor*>(data->UserData);
        if (e->focusing_) {
            // Focus puts the caret after the text instead of selecting it all.
            data->SelectionStart = data->SelectionEnd = data->CursorPos = data->BufTextLen;
            e->focusing_ = false;
        }
        if (e->hasPending_) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, e->pending_.c_str());
            e->hasPending_ = false;
        }
        return 0;
    };
    bool entered = ImGui::InputText("##text", &text_, flags, cb, this);
    if (Submit && entered) {
        submitted_ = true;
        ImGui::SetKeyboardFocusHere(-1);  // Enter submits without leaving the field
    }
    bool active = ImGui::IsItemActive();
    // What was drawn around the editor this frame (its outline) showed the focus it had before: draw again.
    if (active != focused_) gtx.Source->RequestFrame();
    focused_ = active;
    if (!focused_) hasPending_ = false;
    ImGui::PopID();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(3);
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
    CallOp call = m.Stop();
    {
        Offset back(ops, local - screen);
        call.Add(ops);
    }
    return {sz, 0};
}

// ---------------------------------------------------------------------------------------------------------
// List

namespace {

struct Item {
    int index;
    Dimensions dims;
    CallOp call;
};

// Known heights summed, unknown ones taken as the known average.
int estimateLength(const std::vector<int>& sizes) {
    long known = 0, n = 0;
    for (int s : sizes) {
        if (s >= 0) known += s, n++;
    }
    return n == 0 ? 0 : int(known + (long(sizes.size()) - n) * (known / n));
}

// Places the items one under another from -offset, clipped to the list's box.
void placeItems(Ops& ops, std::vector<Item>& shown, int offset, int width, int height) {
    Clip clip(ops, ClipShape::Rect({{0, 0}, {float(width), float(height)}}));
    int at = -offset;
    for (Item& it : shown) {
        Offset off(ops, Point{0, at});
        it.call.Add(ops);
        at += it.dims.Size.Y;
    }
}

}  // namespace

Dimensions List::Layout(LayoutContext gtx, int count, const Element& element) {
    Ops& ops = *gtx.Ops;
    const int viewport = std::max(0, gtx.Constraints.Max.Y);
    if (int(sizes_.size()) != count) sizes_.assign(size_t(std::max(0, count)), -1);
    if (gtx.Enabled()) pending_ += gtx.Source->TakeScroll(tag_);
    Pos.Offset += int(std::lround(pending_));
    pending_ = 0;
    Pos.First = std::clamp(Pos.First, 0, std::max(0, count - 1));

    LayoutContext cg = gtx;
    cg.Constraints = {{gtx.Constraints.Min.X, 0}, {gtx.Constraints.Max.X, 1 << 20}};
    auto build = [&](int i) {
        Macro m = Macro::Record(ops);
        Dimensions d = element(cg, i);
        sizes_[size_t(i)] = d.Size.Y;
        return Item{i, d, m.Stop()};
    };
    std::vector<Item> shown;  // laid out this frame, consecutive from Pos.First

    // Scrolled back past the first element: bring earlier ones in.
    while (Pos.Offset < 0 && Pos.First > 0) {
        shown.insert(shown.begin(), build(--Pos.First));
        Pos.Offset += shown.front().dims.Size.Y;
    }
    if (Pos.Offset < 0 || count == 0) Pos.Offset = 0;
    // Skip elements scrolled out at the top.
    while (count > 0 && Pos.First < count - 1) {
        if (shown.empty() || shown.front().index != Pos.First) shown.insert(shown.begin(), build(Pos.First));
        int h = shown.front().dims.Size.Y;
        if (Pos.Offset < h) break;
        Pos.Offset -= h;
        shown.erase(shown.begin());
        Pos.First++;
    }
    // Fill the viewport.
    int y = -Pos.Offset, next = Pos.First;
    for (const Item& it : shown) y += it.dims.Size.Y, next = it.index + 1;
    while (next < count && y < viewport) {
        shown.push_back(build(next++));
        y += shown.back().dims.Size.Y;
    }
    // Scrolled beyond the end: pull earlier elements in until the viewport is full or the top is reached.
    if (y < viewport && (Pos.First > 0 || Pos.Offset > 0)) {
        int gap = viewport - y;
        int take = std::min(gap, Pos.Offset);
        Pos.Offset -= take, gap -= take;
        while (gap > 0 && Pos.First > 0) {
            shown.insert(shown.begin(), build(--Pos.First));
            int h = shown.front().dims.Size.Y;
            Pos.Offset = std::max(0, h - gap);
            gap -= std::min(gap, h);
        }
        y = -Pos.Offset;
        for (const Item& it : shown) y += it.dims.Size.Y;
    }

    int width = gtx.Constraints.Min.X;
    for (const Item& it : shown) width = std::max(width, it.dims.Size.X);
    width = std::min(width, gtx.Constraints.Max.X);
    int height = std::clamp(y, gtx.Constraints.Min.Y, viewport);
    placeItems(ops, shown, Pos.Offset, width, height);
    if (gtx.Enabled()) ops.AddHit({{0, 0}, {float(width), float(height)}}, tag_, HitKind::Scroll, Cursor::Default);

    Pos.Length = estimateLength(sizes_);
    Pos.Count = int(shown.size());
    Pos.BeforeEnd = next < count || y > viewport;
    return {{width, height}, 0};
}

}  // namespace korvane::gui::toolkit
