// The screens of the routes before the home screen: the splash while the first outcome is awaited, the
// unreachable screen while the service cannot be reached, the introduction and the sign-in screen. For now
// each names its route (and the link's detail where there is one) in the middle of the window.
#pragma once

#include "gui/screen/screen.h"

namespace korvane::gui::screen {

class Splash {
public:
    Dimensions Layout(const Ctx& ctx);
};

class Unreachable {
public:
    Dimensions Layout(const Ctx& ctx);
};

class Onboarding {
public:
    Dimensions Layout(const Ctx& ctx);
};

class Login {
public:
    Dimensions Layout(const Ctx& ctx);
};

}  // namespace korvane::gui::screen
