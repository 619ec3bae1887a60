/*
 * Implements the Windows private-file helpers with Win32 handles, converting each UTF-8 path to
 * UTF-16. The atomic writer creates a randomly named temporary file beside the target with
 * CREATE_NEW, writes and flushes it, then moves it over the target; the perm argument is ignored.
 * Directories and logs get no security descriptor of their own.
 */
#include "platform/files.h"

#include "platform/path.h"
#include "platform/win32.h"

#include <algorithm>
#include <random>

namespace korvane::platform {

const base::Error ErrNotExist = base::Sentinel("file does not exist");

namespace {

base::Error writeAll(HANDLE file, std::string_view data, const std::string& name) {
    while (!data.empty()) {
        // WriteFile takes a DWORD count, so data goes out in pieces of at most 2^30 bytes: 3 GiB
        // takes three calls, and each step drops only the bytes reported written.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30)), n = 0;
        if (!::WriteFile(file, data.data(), chunk, &n, nullptr))
            return win32::SystemError("write " + name, GetLastError());
        data.remove_prefix(n);
    }
    return {};
}

// ".tmp-" and twelve hexadecimal digits from the system's random source.
std::string tempName() {
    std::random_device random;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string name = ".tmp-";
    for (int i = 0; i < 12; ++i) name += "0123456789abcdef"[digit(random)];
    return name;
}

}  // namespace

base::Result<std::string> ReadWholeFile(const std::string& path) {
    win32::Handle file(CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD code = GetLastError();
        // A missing directory on the way (ERROR_PATH_NOT_FOUND) also counts as no file, so both
        // cases give the sentinel.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ErrNotExist;
        return win32::SystemError("open " + path, code);
    }
    std::string data;
    char buf[8192];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr))
            return win32::SystemError("read " + path, GetLastError());
        if (n == 0) break;
        data.append(buf, n);
    }
    return data;
}

base::Error MakePrivateDirs(const std::string& dir) {
    if (dir.empty()) return {};
    const std::wstring wide = win32::Wide(dir);
    DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        return attrs & FILE_ATTRIBUTE_DIRECTORY ? base::Error()
                                                : base::Errorf("mkdir {}: not a directory", dir);
    }
    std::string parent = PathText(FilePath(dir).parent_path());
    // The recursion stops at an empty parent, checked on entry, or at a parent equal to dir
    // itself.
    if (parent != dir) {
        if (auto err = MakePrivateDirs(parent)) return err;
    }
    // No security descriptor of its own: it inherits its parent's access.
    if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return win32::SystemError("mkdir " + dir, GetLastError());
    }
    return {};
}

base::Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned) {
    std::string dir = PathText(FilePath(path).parent_path());
    // CREATE_NEW fails when anything (a file, a link) already has the name: the temporary file is always
    // one this call made. A name taken by chance is replaced by another.
    std::string tmp;
    win32::Handle file;
    DWORD code = ERROR_FILE_EXISTS;
    // Up to 16 names are tried, and a retry happens only while the failure is a name already
    // taken; any other error ends the loop at once and is reported.
    for (int attempt = 0;
         attempt < 16 && !file && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS); ++attempt) {
        tmp = PathText(FilePath(dir) / FilePath(tempName()));
        file = win32::Handle(CreateFileW(win32::Wide(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) code = GetLastError();
    }
    if (!file) return win32::SystemError("create temporary file in " + (dir.empty() ? "." : dir), code);

    base::Error err = writeAll(file.get(), data, tmp);
    if (!err && !FlushFileBuffers(file.get())) err = win32::SystemError("sync " + tmp, GetLastError());
    // release() takes the handle from the wrapper so that CloseHandle's own failure can be
    // reported.
    if (!CloseHandle(file.release()) && !err) err = win32::SystemError("close " + tmp, GetLastError());
    // MOVEFILE_WRITE_THROUGH makes the move return only once it is flushed to disk, which on POSIX
    // the directory sync does.
    if (!err && !MoveFileExW(win32::Wide(tmp).c_str(), win32::Wide(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        err = win32::SystemError("rename " + tmp, GetLastError());
    }
    // The first error is returned; a failure to delete the temporary file is ignored.
    if (err) DeleteFileW(win32::Wide(tmp).c_str());
    return err;
}

base::Error AppendPrivateLog(const std::string& path, std::string_view text) {
    // OPEN_ALWAYS creates the log when it is absent, and FILE_APPEND_DATA without write access
    // puts every write at the current end.
    win32::Handle file(CreateFileW(win32::Wide(path).c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return win32::SystemError("open " + path, GetLastError());
    return writeAll(file.get(), text, path);
}

}  // namespace korvane::platform
