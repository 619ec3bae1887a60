#include "store/store.h"

#include "base/json.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::store {

const base::Error ErrNotFound = base::Sentinel("not found");

namespace {

base::Error sysError(std::string_view op, const std::string& path, int err) {
    return base::Errorf("{} {}: {}", op, path, std::strerror(err));
}

// Creates `dir` and its missing parents, each new one owner-only.
base::Error makeDirs(const std::string& dir) {
    if (dir.empty()) return {};
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? base::Error() : base::Errorf("mkdir {}: not a directory", dir);
    }
    std::string parent = std::filesystem::path(dir).parent_path().string();
    if (parent != dir) {
        if (auto err = makeDirs(parent)) return err;
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return sysError("mkdir", dir, errno);
    return {};
}

base::Error writeAll(int fd, std::string_view data, const std::string& name) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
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
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

}  // namespace

base::Result<std::string> ReadFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ErrNotFound;
        return sysError("open", path, errno);
    }
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            close(fd);
            return sysError("read", path, e);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return data;
}

base::Error WriteFile(const std::string& path, std::string_view data, mode_t perm) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (auto err = makeDirs(dir)) return err;

    std::string tmp = (dir.empty() ? std::string() : dir + "/") + ".tmp-XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return sysError("create temporary file in", dir.empty() ? "." : dir, errno);

    // mkostemp creates the file itself (O_EXCL: never through a link someone planted); its mode is set on
    // the open file, never by name.
    base::Error err = writeAll(fd, data, tmp);
    if (!err && fchmod(fd, perm) != 0) err = sysError("chmod", tmp, errno);
    if (!err && fsync(fd) != 0) err = sysError("sync", tmp, errno);
    if (close(fd) != 0 && !err) err = sysError("close", tmp, errno);
    if (!err && rename(tmp.c_str(), path.c_str()) != 0) err = sysError("rename", tmp, errno);
    if (err) {
        unlink(tmp.c_str());
        return err;
    }
    syncDir(dir);
    return {};
}

base::Error WriteJSON(const std::string& path, const nlohmann::ordered_json& value, mode_t perm) {
    std::string text;
    try {
        text = value.dump(2);
    } catch (const std::exception& e) {
        return base::Errorf("json: {}", e.what());
    }
    return WriteFile(path, text, perm);
}

namespace {
base::Error decodeError(const std::string& path, std::string text) {
    std::string base = std::filesystem::path(path).filename().string();
    return base::Wrap(base::Make(DecodeError{text}), "parse {}: {}", base, text);
}
}  // namespace

namespace detail {
base::Error parseError(const std::string& path, const std::exception& e) {
    return decodeError(path, base::JSONErrorText(e));
}
}  // namespace detail

base::Result<nlohmann::ordered_json> ReadJSONValue(const std::string& path) {
    auto data = ReadFile(path);
    if (!data) return data.error();
    auto value = base::ParseJSON(*data);
    if (!value) return decodeError(path, value.error().Text());
    return std::move(*value);
}

}  // namespace korvane::store
