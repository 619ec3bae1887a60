/*
 * Windows identity and privilege checks, built on the access token of the current process. The
 * token gives the owner's SID to CurrentUser and the elevation flag to Privileged, while the
 * LocalSystem test asks about membership on its own. USERPROFILE serves as the home directory.
 */
#include "platform/user.h"

#include "platform/env.h"
#include "platform/win32.h"

#include <sddl.h>

#include <vector>

namespace korvane::platform {

namespace {

// The token is opened for queries only. On failure this gives an empty Handle, and the Handle
// closes the token when it goes out of scope.
win32::Handle processToken() {
    HANDLE h = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &h)) return {};
    return win32::Handle(h);
}

// The standard text form ("S-1-5-21-…") of the token owner's security identifier; empty on any failure.
std::string ownerSid(HANDLE token) {
    DWORD size = 0;
    // This first call only reports the buffer size needed, and a size of zero means the token
    // could not be read.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buf(size);
    if (!GetTokenInformation(token, TokenUser, buf.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    // The SID lies inside buf, so it must be converted while buf lives. The text that the
    // conversion allocates is released with LocalFree.
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) return {};
    std::string sid = win32::Narrow(text);
    LocalFree(text);
    return sid;
}

bool elevated(HANDLE token) {
    TOKEN_ELEVATION e{};
    DWORD size = 0;
    // A failed query counts as not elevated.
    return GetTokenInformation(token, TokenElevation, &e, sizeof e, &size) && e.TokenIsElevated != 0;
}

// Whether the token of this process holds the LocalSystem identity (S-1-5-18).
bool localSystem() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system)) return false;
    BOOL member = FALSE;
    // A null token makes CheckTokenMembership test the calling thread's effective token.
    const bool ok = CheckTokenMembership(nullptr, system, &member);
    FreeSid(system);
    return ok && member;
}

}  // namespace

UserIdentity CurrentUser() {
    win32::Handle token = processToken();
    // The uid stays 0. The home directory is USERPROFILE as it stands, even when empty, and the
    // account database is never consulted.
    return UserIdentity{.sid = token ? ownerSid(token.get()) : std::string(), .uid = 0, .home = Getenv("USERPROFILE")};
}

bool Privileged() {
    win32::Handle token = processToken();
    // A token that is not elevated, or cannot be read, still falls through to the LocalSystem
    // test, so a process running as LocalSystem counts as privileged.
    if (token && elevated(token.get())) return true;
    return localSystem();
}

}  // namespace korvane::platform
