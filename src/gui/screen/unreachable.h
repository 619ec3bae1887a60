// The unreachable screen: shown whenever the controller is ready but its link to the service is not live.
// It says what is wrong, offers "Try again", shows where the application looked and why it failed, and names
// the commands a person can run to look into it.
#pragma once

#include "gui/kit/dialog.h"
#include "gui/screen/screen.h"

#include <span>
#include <string_view>

namespace korvane::gui::screen {

class Unreachable {
public:
    Dimensions Layout(const Ctx& ctx);

private:
    Dimensions content(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions diagnosis(const Ctx& ctx, toolkit::LayoutContext gtx);
    Dimensions recovery(const Ctx& ctx, toolkit::LayoutContext gtx);

    kit::Pressable retry;
    kit::Scroll list;
};

// The recovery card's commands, in order, and the note below them.
struct RecoverySteps {
    std::span<const std::string_view> Commands;
    std::string_view Note;
};
RecoverySteps recoverySteps();

}  // namespace korvane::gui::screen
