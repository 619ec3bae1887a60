// Who the current process runs as: what the per-user layout and the privilege test need.
#pragma once

#include <string>

namespace korvane::platform {

struct UserIdentity {
    // Windows: the standard text form of the security identifier of the process owner ("S-1-5-21-…"),
    // empty when it cannot be read. Empty on POSIX.
    std::string sid;
    // POSIX: the effective user id. 0 on Windows.
    unsigned long uid = 0;
    // The home directory from the account database, used when the environment names none; may be empty.
    // POSIX reads the database only when HOME is empty or unset.
    std::string home;
};

// The identity of the current process.
UserIdentity CurrentUser();

// Whether the process runs with administrative rights: on POSIX an effective user id of 0; on Windows an
// elevated token or membership of LocalSystem. Any failure to find out counts as false.
bool Privileged();

}  // namespace korvane::platform
