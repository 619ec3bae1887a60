// The service's website and support address, build settings (KORVANE_WEBSITE, KORVANE_SUPPORT_EMAIL).
#pragma once

#include <string>
#include <string_view>

namespace korvane::gui::app {

// The bare domain shown in texts, e.g. "korvane.app".
std::string_view Website();
// Its secure base address for links, e.g. "https://korvane.app".
std::string WebsiteURL();
// The support e-mail address, e.g. "support@korvane.app".
std::string_view SupportEmail();

}  // namespace korvane::gui::app
