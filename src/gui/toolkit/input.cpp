/*
 * Routes one frame's input: BeginFrame settles hover, pointer shape, scroll target, presses and
 * clicks from the last frame's hit regions and stores the wheel and keys; widgets then take each
 * of these out once. A disabled source reports nothing.
 */
#include "gui/toolkit/input.h"

#include <imgui.h>

#include <atomic>

namespace korvane::gui::toolkit {

uint64_t NewTag() {
    // A relaxed atomic counter starting at 1: tags stay unique across threads and 0 stays free to
    // mean none.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Source::BeginFrame(const std::vector<HitRegion>& lastHits, const Pointer& p, std::vector<KeyEvent> keys) {
    hovered_ = 0;
    cursor_ = Cursor::Default;
    scrollTarget_ = 0;
    bool hoverDone = false, scrollDone = false;
    // Later regions lie on top, so walking backwards meets the topmost first; the walk ends once
    // hover and scroll are both settled.
    for (auto it = lastHits.rbegin(); it != lastHits.rend() && !(hoverDone && scrollDone); ++it) {
        if (!it->Rect.Contains(p.Pos)) continue;
        switch (it->Kind) {
        case HitKind::Block:
            hoverDone = scrollDone = true;
            break;
        case HitKind::Click:
            if (!hoverDone) hovered_ = it->Id, cursor_ = it->Pointer, hoverDone = true;
            break;
        case HitKind::Scroll:
            if (!scrollDone) scrollTarget_ = it->Id, scrollDone = true;
            break;
        }
    }
    clicks_.clear();
    if (p.Clicked) pressed_ = hovered_;
    if (p.Released || !p.Down) {
        // Press over A, release over B: pressed_ is A and hovered_ is B, so no click is recorded.
        if (p.Released && pressed_ != 0 && pressed_ == hovered_) clicks_.emplace_back(pressed_, 1);
        pressed_ = 0;
    }
    wheel_ = p.Wheel;
    keys_ = std::move(keys);
    keyRead_.assign(keys_.size(), false);
}

int Source::TakeClicks(uint64_t tag) {
    int n = 0;
    for (auto& [t, count] : clicks_) {
        // Counts are zeroed even when disabled, so a later call returns 0.
        if (t == tag) n += count, count = 0;
    }
    return enabled_ ? n : 0;
}

float Source::TakeScroll(uint64_t tag) {
    if (!enabled_ || tag == 0 || tag != scrollTarget_) return 0;
    float w = wheel_;
    wheel_ = 0;
    return w;
}

bool Source::ReadKey(const KeyFilter& f, KeyEvent* out) {
    if (!enabled_) return false;
    for (size_t i = 0; i < keys_.size(); i++) {
        // Mods must match exactly: Ctrl+Shift+A does not pass a Ctrl+A filter.
        if (keyRead_[i] || keys_[i].Name != f.Name || keys_[i].Mods != f.Mods) continue;
        keyRead_[i] = true;
        if (out) *out = keys_[i];
        return true;
    }
    return false;
}

bool Source::TakeFocusRequest(uint64_t tag) {
    if (!enabled_ || tag == 0 || focusRequest_ != tag) return false;
    focusRequest_ = 0;
    return true;
}

bool Source::MarkerPos(uint64_t tag, PointF* out) const {
    for (const Marker& m : markers_) {
        if (m.Id == tag) return *out = m.Pos, true;
    }
    return false;
}

void Source::WriteClipboard(std::string_view text) {
    if (!enabled_ || !ImGui::GetCurrentContext()) return;
    ImGui::SetClipboardText(std::string(text).c_str());
}

}  // namespace korvane::gui::toolkit
