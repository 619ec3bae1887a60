/*
 * Checks or creates a per-user private directory: lstat decides whether it exists, a missing one
 * is made with mode 0700, and an existing one must pass the link, directory, owner and
 * group/other-write checks in that order, each failure wrapping ErrUnsafeDir.
 */
#include "platform/privatedir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvane::platform {

const base::Error ErrUnsafeDir = base::Sentinel("unsafe directory");

namespace {

base::Error unsafe(const std::string& dir, std::string why) {
    // The sentinel's own text is formatted first, so the message reads "unsafe directory <dir>:
    // <why>" while still matching ErrUnsafeDir.
    return base::Wrap(ErrUnsafeDir, "{} {}: {}", ErrUnsafeDir, dir, why);
}

}  // namespace

base::Error EnsurePrivateDir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) return base::Errorf("inspect {}: {}", dir, std::strerror(errno));
        // mkdir neither follows a symbolic link nor opens up an existing directory: whatever appears here
        // meanwhile is checked below like anything found.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            return base::Errorf("create {}: {}", dir, std::strerror(errno));
        }
        if (::lstat(dir.c_str(), &st) != 0) return base::Errorf("inspect {}: {}", dir, std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) return unsafe(dir, "it is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return unsafe(dir, "it is not a directory");
    if (st.st_uid != ::geteuid()) {
        return unsafe(dir, fmt::format("it belongs to uid {}, not to this user (uid {})", st.st_uid, ::geteuid()));
    }
    // Only group and other write bits reject; the reported mode keeps setuid and sticky bits, so
    // 01777 prints as 1777.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        return unsafe(dir, fmt::format("it is writable by other users (mode {:04o})", st.st_mode & 07777));
    }
    return {};
}

std::string_view UnsafeDirAdvice() { return "Remove it, or set XDG_RUNTIME_DIR to a directory only you can write to."; }

}  // namespace korvane::platform
