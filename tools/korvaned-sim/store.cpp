#include "store.h"

#include "ipc/json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvane::sim {

namespace fs = std::filesystem;

base::Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return base::Errorf("write {}: {}", path, std::strerror(errno));
    ::fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked for
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return base::Errorf("write {}: {}", path, std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return base::Errorf("write {}: {}", path, std::strerror(errno));
    return {};
}

base::Result<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return base::Errorf("read {}: {}", path, std::strerror(errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

base::Error Store::EnsureDirs() const {
    const std::pair<std::string, bool> dirs[] = {
        {fs::path(paths_.configFile).parent_path().string(), false},
        {paths_.stateDir, true},
        {paths_.logDir, false},
        {paths_.runtimeDir, true},
        {fs::path(paths_.socket).parent_path().string(), false},
    };
    for (const auto& [dir, ownerOnly] : dirs) {
        if (dir.empty()) continue;
        std::error_code ec;
        bool made = fs::create_directories(dir, ec);
        if (ec) return base::Errorf("create {}: {}", dir, ec.message());
        if (made && ownerOnly) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return {};
}

namespace {

ipc::Config defaultConfig(bool updateSection) {
    // "obfuscation" is a key no client knows: clients must carry it through untouched.
    ipc::Config doc = ipc::Json::object();
    doc["vpn"] = {{"country", ""}, {"auto_connect", false}, {"auto_reconnect", true}, {"obfuscation", "tls"}};
    if (updateSection) doc["update"] = {{"check", true}, {"channel", "stable"}};
    doc["log"] = {{"level", "info"}};
    return doc;
}

}  // namespace

base::Result<ipc::Config> Store::LoadConfig(bool updateSection) const {
    if (!fs::exists(paths_.configFile)) {
        ipc::Config doc = defaultConfig(updateSection);
        if (auto err = SaveConfig(doc)) return err;
        return doc;
    }
    auto text = ReadFile(paths_.configFile);
    if (!text) return text.error();
    auto doc = ipc::ParseJSON(*text);
    if (!doc) return base::Wrap(doc.error(), "{}: {}", paths_.configFile, doc.error());
    if (!doc->is_object() || !ipc::HasSection(*doc, "vpn"))
        return base::Errorf("{}: not a configuration document (an object with a \"vpn\" object)", paths_.configFile);
    return *doc;
}

base::Error Store::SaveConfig(const ipc::Config& doc) const {
    return WriteFileAtomic(paths_.configFile, doc.dump(2) + "\n");
}

Persisted Store::LoadState() const {
    Persisted s;
    auto text = ReadFile(fs::path(paths_.stateDir) / "sim-state.json");
    if (!text) return s;
    auto j = ipc::ParseJSON(*text);
    if (!j || !j->is_object()) return s;
    s.version = j->value("version", "");
    s.pendingVersion = j->value("pending_version", "");
    if (auto it = j->find("account"); it != j->end() && it->is_object()) {
        if (auto a = ipc::Decode<ipc::Account>(it->dump())) s.account = *a;
    }
    return s;
}

base::Error Store::SaveState(const Persisted& s) const {
    ipc::Json j = {{"version", s.version}, {"pending_version", s.pendingVersion}};
    j["account"] = s.account ? ipc::Json::parse(ipc::Encode(*s.account)) : ipc::Json(nullptr);
    return WriteFileAtomic(fs::path(paths_.stateDir) / "sim-state.json", j.dump(2) + "\n", 0600);
}

base::Error Store::WriteToken(std::string_view token) const {
    return WriteFileAtomic(fs::path(paths_.stateDir) / "ipc.token", std::string(token) + "\n", 0600);
}

void Store::AppendLog(std::string_view line) const {
    if (paths_.logDir.empty()) return;
    std::ofstream out(fs::path(paths_.logDir) / "korvaned.log", std::ios::app);
    out << line << '\n';
}

}  // namespace korvane::sim
