// The error banner of the sign-in and settings screens.
#pragma once

#include "gui/kit/press.h"
#include "gui/screen/screen.h"

#include <string_view>

namespace korvane::gui::screen {

// An error sentence: the Alert icon and the text in Danger, wrapping, on a red-tinted card laid out in
// ctx.Gtx. With a dismiss pressable, a close button at the end.
Dimensions errorBanner(std::string_view text, const Ctx& ctx, kit::Pressable* dismiss = nullptr);

}  // namespace korvane::gui::screen
