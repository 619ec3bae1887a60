// The gallery: every widget of the kit in its states, on one window.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/kit/location.h"
#include "gui/kit/status.h"

#include <map>
#include <string>
#include <vector>

namespace korvane::gallery {

namespace kit = gui::kit;
namespace toolkit = gui::toolkit;

// A named rectangle of the last frame, in window pixels: where the pixel checks look.
struct Probe {
    std::string Name;
    toolkit::RectF Rect;
};

class Gallery {
public:
    explicit Gallery(gui::theme::Theme& th);
    void Frame(toolkit::LayoutContext gtx);
    const std::vector<Probe>& Probes() const { return probes_; }

private:
    toolkit::Dimensions sidebar(toolkit::LayoutContext gtx);
    toolkit::Dimensions middle(toolkit::LayoutContext gtx);
    toolkit::Dimensions right(toolkit::LayoutContext gtx);
    toolkit::Dimensions hero(toolkit::LayoutContext gtx);
    toolkit::Dimensions typography(toolkit::LayoutContext gtx);
    toolkit::Dimensions dialogBox(toolkit::LayoutContext gtx);
    // Lays w out and records where it landed under name.
    toolkit::Dimensions probe(toolkit::LayoutContext gtx, const std::string& name, const toolkit::Widget& w);
    // A copy of gtx whose input shows the pressable hovered (and pressed).
    toolkit::LayoutContext forced(toolkit::LayoutContext gtx, kit::Pressable& p, bool pressed);

    gui::theme::Theme& th_;
    std::unique_ptr<kit::SearchField> search_;
    kit::Scroll list_;
    std::map<std::string, kit::Pressable> rows_;
    kit::Pressable autoTile_, hoverTile_, pressRow_, hoverRow_, plainRow_, extRow_, dangerRow_, disabledRow_;
    kit::Pressable cta_, ctaHover_, ctaBusy_, glass_, glassHover_, link_, linkHover_;
    kit::Toggle on_, off_;
    kit::Dialog dialog_;
    kit::Animation spin_, breathe_;
    kit::Tween tween_;
    std::vector<std::string> codes_;
    std::map<uint64_t, std::string> probeTags_;
    std::vector<Probe> probes_;
    std::vector<std::unique_ptr<toolkit::Source>> forcedSources_;
    size_t forcedUsed_ = 0;
    int frame_ = 0;
};

}  // namespace korvane::gallery
