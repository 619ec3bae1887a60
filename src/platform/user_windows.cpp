#include "platform/user.h"

#include "platform/env.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

namespace korvane::platform {

namespace {

// The process token, closed on scope exit.
struct Token {
    HANDLE h = nullptr;
    Token() {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &h)) h = nullptr;
    }
    ~Token() {
        if (h) CloseHandle(h);
    }
};

std::string ownerSid(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buf(size);
    if (!GetTokenInformation(token, TokenUser, buf.data(), size, &size)) return {};
    LPSTR text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) return {};
    std::string sid(text);
    LocalFree(text);
    return sid;
}

bool elevated(HANDLE token) {
    TOKEN_ELEVATION e{};
    DWORD size = 0;
    return GetTokenInformation(token, TokenElevation, &e, sizeof e, &size) && e.TokenIsElevated != 0;
}

// Membership of LocalSystem (S-1-5-18).
bool localSystem() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system)) return false;
    BOOL member = FALSE;
    const bool ok = CheckTokenMembership(nullptr, system, &member);
    FreeSid(system);
    return ok && member;
}

}  // namespace

UserIdentity CurrentUser() {
    Token token;
    return UserIdentity{.sid = token.h ? ownerSid(token.h) : std::string(), .uid = 0, .home = Getenv("USERPROFILE")};
}

bool Privileged() {
    Token token;
    if (token.h && elevated(token.h)) return true;
    return localSystem();
}

}  // namespace korvane::platform
