/*
 * Implements the POSIX private-file helpers with raw file descriptors: whole-file reads,
 * owner-only directories, atomic replacement through a temporary file and rename, and appends to
 * owner-only logs. writeAll is shared by the atomic writer and the log appender, and sysError
 * gives each failure the form "<op> <path>: <reason>". openPrivateLog is exported through
 * files_posix.h for other POSIX code.
 */
#include "platform/files_posix.h"
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korvane::platform {

const base::Error ErrNotExist = base::Sentinel("file does not exist");

namespace {

base::Error sysError(std::string_view op, const std::string& path, int err) {
    return base::Errorf("{} {}: {}", op, path, std::strerror(err));
}

// write may take fewer bytes than asked for, so the loop drops what was written and retries the
// rest; EINTR retries without losing data.
base::Error writeAll(int fd, std::string_view data, const std::string& name) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return sysError("write", name, errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// Makes a finished rename durable; a directory that cannot be flushed is not worth failing the write for.
void syncDir(const std::string& dir) {
    // An empty dir means the file sits in the current directory, so "." is flushed.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

base::Result<std::string> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT returns the sentinel itself, not a wrapped message, so callers can compare
        // against it.
        if (errno == ENOENT) return ErrNotExist;
        return sysError("open", path, errno);
    }
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved because the close below may overwrite it.
            int e = errno;
            ::close(fd);
            return sysError("read", path, e);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

base::Error MakePrivateDirs(const std::string& dir) {
    if (dir.empty()) return {};
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? base::Error() : base::Errorf("mkdir {}: not a directory", dir);
    }
    // The recursion ends when the parent is empty (a bare name such as "a" has parent "", stopped
    // by the check above) or is the path itself ("/" is its own parent).
    std::string parent = std::filesystem::path(dir).parent_path().string();
    if (parent != dir) {
        if (auto err = MakePrivateDirs(parent)) return err;
    }
    // EEXIST is accepted for a directory that appeared between the stat and the mkdir.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return sysError("mkdir", dir, errno);
    return {};
}

base::Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned perm) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    std::string tmp = (dir.empty() ? std::string() : dir + "/") + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return sysError("create temporary file in", dir.empty() ? "." : dir, errno);

    // mkostemp creates the file itself (O_EXCL: never through a link someone planted); its mode is set on
    // the open file, never by name.
    base::Error err = writeAll(fd, data, tmp);
    if (!err && ::fchmod(fd, static_cast<mode_t>(perm)) != 0) err = sysError("chmod", tmp, errno);
    if (!err && ::fsync(fd) != 0) err = sysError("sync", tmp, errno);
    // close runs even after an error so the descriptor is not leaked, but its failure counts only
    // when nothing failed before.
    if (::close(fd) != 0 && !err) err = sysError("close", tmp, errno);
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = sysError("rename", tmp, errno);
    if (err) {
        ::unlink(tmp.c_str());
        return err;
    }
    syncDir(dir);
    return {};
}

int openPrivateLog(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::fchmod(fd, 0600);  // whatever the umask, and for a log left by an earlier version
    return fd;
}

base::Error AppendPrivateLog(const std::string& path, std::string_view text) {
    int fd = openPrivateLog(path);
    if (fd < 0) return sysError("open", path, errno);
    base::Error err = writeAll(fd, text, path);
    ::close(fd);
    return err;
}

}  // namespace korvane::platform
