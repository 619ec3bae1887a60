#include "gui/app/website.h"

#include "gui/app/website_config.h"

namespace korvane::gui::app {

std::string_view Website() { return KORVANE_WEBSITE_DOMAIN; }
std::string WebsiteURL() { return std::string("https://") + KORVANE_WEBSITE_DOMAIN; }
std::string_view SupportEmail() { return KORVANE_SUPPORT_EMAIL; }

}  // namespace korvane::gui::app
