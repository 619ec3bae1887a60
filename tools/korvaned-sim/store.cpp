#include "store.h"

#include "ipc/json.h"
#include "platform/path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvane::sim {

namespace fs = std::filesystem;

base::Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
    const fs::path target = platform::FilePath(path), tmp = platform::FilePath(path + ".tmp");
    std::error_code ec;
    fs::remove(tmp, ec);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return base::Errorf("write {}: {}", path, std::strerror(errno));
    // The permissions are set before anything is written, so a secret is never readable by others; the umask
    // must not widen or narrow what the caller asked for.
    fs::permissions(tmp, static_cast<fs::perms>(mode), fs::perm_options::replace, ec);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) return base::Errorf("write {}: {}", path, std::strerror(errno));
    fs::rename(tmp, target, ec);
    if (ec) return base::Errorf("write {}: {}", path, ec.message());
    return {};
}

base::Result<std::string> ReadFile(const std::string& path) {
    std::ifstream in(platform::FilePath(path), std::ios::binary);
    if (!in) return base::Errorf("read {}: {}", path, std::strerror(errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

base::Error Store::EnsureDirs() const {
    const std::pair<fs::path, bool> dirs[] = {
        {platform::FilePath(paths_.configFile).parent_path(), false},
        {platform::FilePath(paths_.stateDir), true},
        {platform::FilePath(paths_.logDir), false},
        {platform::FilePath(paths_.runtimeDir), true},
        {platform::FilePath(paths_.socket).parent_path(), false},
    };
    for (const auto& [dir, ownerOnly] : dirs) {
        if (dir.empty()) continue;
        std::error_code ec;
        bool made = fs::create_directories(dir, ec);
        if (ec) return base::Errorf("create {}: {}", platform::PathText(dir), ec.message());
        if (made && ownerOnly) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return {};
}

namespace {

std::string inDir(const std::string& dir, std::string_view name) {
    return platform::PathText(platform::FilePath(dir) / platform::FilePath(name));
}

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
    if (!fs::exists(platform::FilePath(paths_.configFile))) {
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
    auto text = ReadFile(inDir(paths_.stateDir, "sim-state.json"));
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
    return WriteFileAtomic(inDir(paths_.stateDir, "sim-state.json"), j.dump(2) + "\n", 0600);
}

base::Error Store::WriteToken(std::string_view token) const {
    return WriteFileAtomic(inDir(paths_.stateDir, "ipc.token"), std::string(token) + "\n", 0600);
}

void Store::AppendLog(std::string_view line) const {
    if (paths_.logDir.empty()) return;
    std::ofstream out(platform::FilePath(paths_.logDir) / "korvaned.log", std::ios::app);
    out << line << '\n';
}

}  // namespace korvane::sim
