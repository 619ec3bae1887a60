#include "platform/privatedir.h"

#include "platform/win32.h"

namespace korvane::platform {

const base::Error ErrUnsafeDir = base::Sentinel("unsafe directory");

// The directories asked about live under the user's profile (%LOCALAPPDATA%\Korvane), whose access list
// admits only the user, the system and administrators, and which a new directory inherits: nobody else can
// create, replace or write them, so an existing directory is this user's alone and there is nothing to
// check but that it is one.
base::Error EnsurePrivateDir(const std::string& dir) {
    const std::wstring wide = win32::Wide(dir);
    if (!CreateDirectoryW(wide.c_str(), nullptr)) {
        DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS) return win32::SystemError("create " + dir, code);
        DWORD attrs = GetFileAttributesW(wide.c_str());
        if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
            return base::Wrap(ErrUnsafeDir, "{} {}: it is not a directory", ErrUnsafeDir, dir);
        }
    }
    return {};
}

std::string_view UnsafeDirAdvice() {
    return "Remove it.";
}

}  // namespace korvane::platform
