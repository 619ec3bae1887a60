// The interface's glyphs (Material Design icons), decoded from the program's compact encoding when the
// program starts. A damaged glyph stops the program there with "icons: <error>".
#pragma once

#include "gui/toolkit/vector.h"

namespace korvane::gui::icons {

extern const toolkit::VectorIcon Power;         // power_settings_new
extern const toolkit::VectorIcon Shield;        // security
extern const toolkit::VectorIcon Lock;          // lock
extern const toolkit::VectorIcon Check;         // check
extern const toolkit::VectorIcon Search;        // search
extern const toolkit::VectorIcon Gear;          // settings
extern const toolkit::VectorIcon Person;        // person
extern const toolkit::VectorIcon Cross;         // close
extern const toolkit::VectorIcon ChevronRight;  // chevron_right
extern const toolkit::VectorIcon Alert;         // warning
extern const toolkit::VectorIcon ArrowBack;     // arrow_back
extern const toolkit::VectorIcon OpenInNew;     // open_in_new
extern const toolkit::VectorIcon Refresh;       // refresh
extern const toolkit::VectorIcon VerifiedUser;  // verified_user
extern const toolkit::VectorIcon Autorenew;     // autorenew
extern const toolkit::VectorIcon ExitToApp;     // exit_to_app
extern const toolkit::VectorIcon SystemUpdate;  // system_update_alt
extern const toolkit::VectorIcon Info;          // info (outlined)
extern const toolkit::VectorIcon Help;          // help_outline

}  // namespace korvane::gui::icons
