#include "platform/user.h"

#include "platform/env.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace korvane::platform {

namespace {

std::string homeOf(uid_t uid) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr || !pw.pw_dir) return {};
    return pw.pw_dir;
}

}  // namespace

UserIdentity CurrentUser() {
    const uid_t uid = geteuid();
    // The account database is read only when it is needed: it costs a file read and a name-service query,
    // which every run of the command-line tool would otherwise pay.
    std::string home = Getenv("HOME").empty() ? homeOf(uid) : std::string();
    return UserIdentity{.sid = {}, .uid = uid, .home = std::move(home)};
}

bool Privileged() { return geteuid() == 0; }

}  // namespace korvane::platform
