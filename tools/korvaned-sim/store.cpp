/*
 * Keeps the simulator's files under the directories named in Paths: directory creation, the
 * configuration document, state across restarts, the access token and the log. A missing
 * configuration is filled with defaults and written before it is returned. State lives in
 * sim-state.json in the state directory; unreadable or malformed state reads back as empty instead
 * of failing. Each file is a fixed name joined onto its configured directory, and writes go
 * through store::WriteFile with per-file permission bits.
 */
#include "store.h"

#include "ipc/json.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/privatedir.h"
#include "store/store.h"

#include <filesystem>

namespace korvane::sim {

namespace fs = std::filesystem;

base::Error Store::EnsureDirs() const {
    if (!paths_.runtimeDir.empty()) {
        std::error_code ec;
        // The runtime directory's parent is created with default permissions and its errors are
        // ignored; only the runtime directory itself goes through EnsurePrivateDir.
        fs::create_directories(platform::FilePath(paths_.runtimeDir).parent_path(), ec);
        if (auto err = platform::EnsurePrivateDir(paths_.runtimeDir)) return err;
    }
    const std::pair<fs::path, bool> dirs[] = {
        {platform::FilePath(paths_.configFile).parent_path(), false},
        {platform::FilePath(paths_.stateDir), true},
        {platform::FilePath(paths_.logDir), true},
        {platform::FilePath(paths_.socket).parent_path(), false},
    };
    for (const auto& [dir, ownerOnly] : dirs) {
        // An unset path gives an empty directory here, which is skipped.
        if (dir.empty()) continue;
        std::error_code ec;
        bool made = fs::create_directories(dir, ec);
        if (ec) return base::Errorf("create {}: {}", platform::PathText(dir), ec.message());
        // Only directories made by this call are narrowed to the owner; existing ones keep their
        // mode, and a failure to change it is ignored.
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
    // The update section is optional, so callers choose whether a fresh document gets update
    // checks at all.
    if (updateSection) doc["update"] = {{"check", true}, {"channel", "stable"}};
    doc["log"] = {{"level", "info"}};
    return doc;
}

}  // namespace

std::string LogFile(const Paths& p) { return p.logDir.empty() ? std::string() : inDir(p.logDir, "korvaned.log"); }

base::Result<ipc::Config> Store::LoadConfig(bool updateSection) const {
    // A missing file gives the defaults, written first so the file exists afterwards; if that
    // write fails, the error is returned instead of the document.
    if (!fs::exists(platform::FilePath(paths_.configFile))) {
        ipc::Config doc = defaultConfig(updateSection);
        if (auto err = SaveConfig(doc)) return err;
        return doc;
    }
    auto text = store::ReadFile(paths_.configFile);
    if (!text) return text.error();
    auto doc = ipc::ParseJSON(*text);
    if (!doc) return base::Wrap(doc.error(), "{}: {}", paths_.configFile, doc.error());
    // Only the top level and the vpn section are checked; other sections pass through as they are.
    if (!doc->is_object() || !ipc::HasSection(*doc, "vpn"))
        return base::Errorf("{}: not a configuration document (an object with a \"vpn\" object)", paths_.configFile);
    return *doc;
}

base::Error Store::SaveConfig(const ipc::Config& doc) const {
    return store::WriteFile(paths_.configFile, doc.dump(2) + "\n", 0644);
}

Persisted Store::LoadState() const {
    Persisted s;
    auto text = store::ReadFile(inDir(paths_.stateDir, "sim-state.json"));
    // Any read or parse failure gives the all-empty record, which the simulator treats as a first
    // start.
    if (!text) return s;
    auto j = ipc::ParseJSON(*text);
    if (!j || !j->is_object()) return s;
    s.version = j->value("version", "");
    s.pendingVersion = j->value("pending_version", "");
    if (auto it = j->find("account"); it != j->end() && it->is_object()) {
        // An account that does not decode is dropped while the version fields are kept.
        if (auto a = ipc::Decode<ipc::Account>(it->dump())) s.account = *a;
    }
    return s;
}

base::Error Store::SaveState(const Persisted& s) const {
    ipc::Json j = {{"version", s.version}, {"pending_version", s.pendingVersion}};
    // No account is written as JSON null, which LoadState's is_object check reads back as none.
    j["account"] = s.account ? ipc::Json::parse(ipc::Encode(*s.account)) : ipc::Json(nullptr);
    // State holds the account, so it is written owner-only, unlike the 0644 configuration.
    return store::WriteFile(inDir(paths_.stateDir, "sim-state.json"), j.dump(2) + "\n", 0600);
}

base::Error Store::WriteToken(std::string_view token) const {
    return store::WriteFile(inDir(paths_.stateDir, "ipc.token"), std::string(token) + "\n", 0600);
}

void Store::AppendLog(std::string_view line) const {
    if (paths_.logDir.empty()) return;
    (void)platform::AppendPrivateLog(LogFile(paths_), std::string(line) + "\n");
}

}  // namespace korvane::sim
