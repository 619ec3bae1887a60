// The introduction a person sees before signing in for the first time: three pages (the tunnel looks like
// ordinary HTTPS, nothing is logged, one control connects), each with a small figure. Finishing the pages,
// "Skip" and "I already have an account" all record that the introduction was seen, which moves the route
// on; the screen itself keeps only the page shown.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/screen.h"

#include <array>
#include <string_view>

namespace korvane::gui::screen {

class Onboarding {
public:
    Dimensions Layout(const Ctx& ctx);
    // The page shown, 0 to 2.
    int Page() const { return page; }
    void ShowPage(int p) { page = std::clamp(p, 0, 2); }

private:
    Dimensions pageView(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions pageDots(toolkit::LayoutContext gtx);

    int page = 0;
    kit::Pressable advance;
    kit::Pressable skip;
    kit::Pressable have;
    std::array<kit::Pressable, 3> dots;
    kit::Scroll scroll;
};

}  // namespace korvane::gui::screen
