// The interface's glyphs (Material Design icons), decoded from the program's compact encoding when the
// program starts. A damaged glyph stops the program there with "icons: <error>".
#pragma once

#include "gui/ui/vector.h"

namespace korvane::gui::icons {

extern const ui::VectorIcon Power;         // power_settings_new
extern const ui::VectorIcon Shield;        // security
extern const ui::VectorIcon Lock;          // lock
extern const ui::VectorIcon Check;         // check
extern const ui::VectorIcon Search;        // search
extern const ui::VectorIcon Gear;          // settings
extern const ui::VectorIcon Person;        // person
extern const ui::VectorIcon Cross;         // close
extern const ui::VectorIcon ChevronRight;  // chevron_right
extern const ui::VectorIcon Alert;         // warning
extern const ui::VectorIcon ArrowBack;     // arrow_back
extern const ui::VectorIcon OpenInNew;     // open_in_new
extern const ui::VectorIcon Refresh;       // refresh
extern const ui::VectorIcon VerifiedUser;  // verified_user
extern const ui::VectorIcon Autorenew;     // autorenew
extern const ui::VectorIcon ExitToApp;     // exit_to_app
extern const ui::VectorIcon SystemUpdate;  // system_update_alt
extern const ui::VectorIcon Info;          // info (outlined)
extern const ui::VectorIcon Help;          // help_outline

}  // namespace korvane::gui::icons
