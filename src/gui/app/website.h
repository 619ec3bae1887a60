// The service's website, a build setting (KORVANE_WEBSITE).
#pragma once

#include <string>
#include <string_view>

namespace korvane::gui::app {

// The bare domain shown in texts, e.g. "korvane.app".
std::string_view Website();
// Its secure base address for links, e.g. "https://korvane.app".
std::string WebsiteURL();

}  // namespace korvane::gui::app
