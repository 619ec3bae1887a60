#include "platform/texts.h"

namespace korvane::platform {

std::string_view Platform() { return "linux/amd64"; }
std::string_view Build() { return "linux"; }
std::string_view SignOutAndBackIn() { return "Sign out and back in, "; }
std::string_view RunAsAdministrator() { return "Run this as root (for example with sudo)."; }
std::string_view StartFromServices() { return "Start the korvaned service with your service manager."; }

std::span<const std::string_view> RecoveryCommands() {
    static constexpr std::string_view commands[] = {"systemctl status korvaned", "kvctl status"};
    return commands;
}

std::string_view AccessGroupNote() {
    return "Driving the VPN needs membership of the \"Korvane Users\" group. Linux only applies a new group at "
           "sign-in, so a fresh install needs you to sign out and back in once — until then this is exactly "
           "what it looks like.";
}

std::string_view DaemonProgram() { return "korvaned"; }

}  // namespace korvane::platform
