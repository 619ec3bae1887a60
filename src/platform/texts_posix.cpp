/*
 * Linux wording for the platform-dependent texts: fixed strings, plus a platform name chosen at
 * compile time from the compiler's architecture macros.
 */
#include "platform/texts.h"

namespace korvane::platform {

namespace {

// The architecture this program was built for, by the names version texts use elsewhere (Go's GOARCH).
constexpr std::string_view kPlatform =
#if defined(__x86_64__)
    "linux/amd64";
#elif defined(__aarch64__)
    "linux/arm64";
#elif defined(__i386__)
    "linux/386";
#elif defined(__arm__)
    "linux/arm";
#elif defined(__riscv) && __riscv_xlen == 64
    "linux/riscv64";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    "linux/ppc64le";
#elif defined(__s390x__)
    "linux/s390x";
#else
    "linux/unknown";
#endif

}  // namespace

// This is fixed when the program is built. An architecture not listed above reports
// "linux/unknown".
std::string_view Platform() { return kPlatform; }
std::string_view Build() { return "linux"; }
// The text ends in ", " so the caller can finish the sentence after it.
std::string_view SignOutAndBackIn() { return "Sign out and back in, "; }
std::string_view RunAsAdministrator() { return "Run this as root (for example with sudo)."; }
std::string_view StartFromServices() { return "Start the korvaned service with your service manager."; }

std::span<const std::string_view> RecoveryCommands() {
    // Static storage keeps the array alive after the call, so the returned span stays valid. The
    // service manager's command comes before the command-line tool's.
    static constexpr std::string_view commands[] = {"systemctl status korvaned", "kvctl status"};
    return commands;
}

std::string_view AccessGroupNote() {
    // The long dash is not ASCII, so this text is UTF-8.
    return "Driving the VPN needs membership of the \"Korvane Users\" group. Linux only applies a new group at "
           "sign-in, so a fresh install needs you to sign out and back in once — until then this is exactly "
           "what it looks like.";
}

// There is no extension, unlike the Windows program name.
std::string_view DaemonProgram() { return "korvaned"; }

}  // namespace korvane::platform
