/*
 * Windows wording for the same platform-dependent texts. The platform name here is always
 * "windows/amd64", with no check of the architecture.
 */
#include "platform/texts.h"

namespace korvane::platform {

std::string_view Platform() { return "windows/amd64"; }
std::string_view Build() { return "windows"; }
std::string_view SignOutAndBackIn() { return "Sign out of Windows and back in, "; }
std::string_view RunAsAdministrator() { return "Run this from an administrator terminal."; }
std::string_view StartFromServices() { return "Start it from Services."; }

std::span<const std::string_view> RecoveryCommands() {
    // Static storage keeps the span valid. Get-Service is the PowerShell query in the place
    // systemctl status takes on Linux.
    static constexpr std::string_view commands[] = {"Get-Service korvaned", "kvctl status"};
    return commands;
}

std::string_view AccessGroupNote() {
    return "Driving the VPN needs membership of the \"Korvane Users\" group. Windows only applies a new group at "
           "sign-in, so a fresh install needs you to sign out of Windows and back in once — until then this is "
           "exactly what it looks like.";
}

// Windows program files carry the .exe extension.
std::string_view DaemonProgram() { return "korvaned.exe"; }

}  // namespace korvane::platform
