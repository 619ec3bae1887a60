#include "platform/texts.h"

namespace korvane::platform {

std::string_view Platform() { return "windows/amd64"; }
std::string_view Build() { return "windows"; }
std::string_view SignOutAndBackIn() { return "Sign out of Windows and back in, "; }
std::string_view RunAsAdministrator() { return "Run this from an administrator terminal."; }
std::string_view StartFromServices() { return "Start it from Services."; }
std::string_view DaemonProgram() { return "korvaned.exe"; }

}  // namespace korvane::platform
