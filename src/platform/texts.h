// Texts and names that differ between operating systems. Everything above the platform seam takes them
// from here, so no other code branches on the platform.
#pragma once

#include <span>
#include <string_view>

namespace korvane::platform {

// "linux/<architecture built for>" ("linux/amd64", "linux/arm64") or "windows/amd64": the platform shown
// in version texts.
std::string_view Platform();
// "linux" or "windows".
std::string_view Build();

// Sentences that name the operating system.
std::string_view SignOutAndBackIn();    // "Sign out and back in, " on Linux
std::string_view RunAsAdministrator();  // "Run this as root (for example with sudo)."
std::string_view StartFromServices();   // "Start the korvaned service with your service manager."

// What the window suggests running when the service does not answer, in order: the service manager's view
// of it ("systemctl status korvaned" on Linux) and the command-line tool's status ("kvctl status").
std::span<const std::string_view> RecoveryCommands();
// The note below them: using the service needs membership of its access group, which takes effect only at
// the next sign-in to the operating system.
std::string_view AccessGroupNote();

// The service's program file name: "korvaned" ("korvaned.exe" on Windows).
std::string_view DaemonProgram();

}  // namespace korvane::platform
