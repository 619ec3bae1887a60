// korvane-trace: a headless driver of the desktop application's controller, for developers and scripts.
#pragma once

#include "gui/app/state.h"

#include <string>
#include <string_view>

namespace korvane::trace {

// One line of key=value pairs describing what a window would show; free texts are quoted.
std::string Line(const gui::app::State& s, const base::Time& now);

}  // namespace korvane::trace
