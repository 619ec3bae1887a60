#include "platform/texts.h"

namespace korvane::platform {

std::string_view Platform() { return "linux/amd64"; }
std::string_view Build() { return "linux"; }
std::string_view SignOutAndBackIn() { return "Sign out and back in, "; }
std::string_view RunAsAdministrator() { return "Run this as root (for example with sudo)."; }
std::string_view StartFromServices() { return "Start the korvaned service with your service manager."; }
std::string_view DaemonProgram() { return "korvaned"; }

}  // namespace korvane::platform
