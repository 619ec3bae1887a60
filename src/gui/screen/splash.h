// The splash: the brand mark, the name and three boot dots, shown until the controller has its first
// outcome (a status from the service, or a failure to reach it). It animates for as long as it shows.
#pragma once

#include "gui/kit/prim.h"
#include "gui/screen/screen.h"

namespace korvane::gui::screen {

class Splash {
public:
    Dimensions Layout(const Ctx& ctx);

private:
    Dimensions bootDots(const Ctx& ctx, toolkit::LayoutContext gtx);

    kit::Animation dots;
};

// Which of the three boot dots is lit for an animation phase in [0, 1]: 0, 1 or 2 while animating, 3 (none)
// at rest.
int activeDot(float phase);

}  // namespace korvane::gui::screen
