// The home screen: the right-hand side of the main screen, beside the locations sidebar. It answers at a
// glance whether the user is protected, through which location, and how much traffic has passed. Its
// centre is the big round button that connects and disconnects, with its rings, the glow while protected
// and the spinning arc while a change is under way.
//
// Below 720 dp of height the screen is compact: smaller gaps, a smaller button and headline.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/screen.h"

namespace korvane::gui::screen {

class Home {
public:
    Dimensions Layout(const Ctx& ctx);

private:
    Dimensions topBar(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions statusBlock(const Ctx& ctx, toolkit::LayoutContext gtx, bool compact);
    Dimensions heroButton(const Ctx& ctx, toolkit::LayoutContext gtx, bool compact);
    Dimensions heroLabel(const Ctx& ctx, toolkit::LayoutContext gtx, float discDp);
    Dimensions bottomStack(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions errorBanner(const Ctx& ctx, toolkit::LayoutContext gtx);

    kit::Pressable hero;
    kit::Pressable profile;
    kit::Pressable dismiss;
    kit::Animation glow;
    kit::Animation arc;
    kit::Tween reveal;
    kit::Tween press;
};

// What the big button does (also from the keyboard): while connected it asks for the disconnect
// confirmation; otherwise it toggles the tunnel.
void heroTapped(const Ctx& ctx);

}  // namespace korvane::gui::screen
