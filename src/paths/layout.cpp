/*
 * Binds the layout rules to the running process. Each entry point passes the native rule set, the
 * live process environment and the current user to the rule functions on every call. Layout's own
 * methods join names inside StateDir and create the layout's directories.
 */
#include "paths/layout.h"

#include "paths/rules.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/user.h"

#include <filesystem>
#include <system_error>

namespace korvane::paths {

namespace fs = std::filesystem;

std::string Layout::State(std::string_view name) const { return join(NativeRules(), StateDir, name); }

namespace {

// An empty path, such as the parent of a bare file name, is skipped. create_directories reports no
// error for an existing directory. Replacing the permissions with owner_all also clears any group
// or other bits.
base::Error ensureDir(const fs::path& dir, bool ownerOnly) {
    if (dir.empty()) return {};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return base::Errorf("create {}: {}", platform::PathText(dir), ec.message());
    if (ownerOnly) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) return base::Errorf("restrict {}: {}", platform::PathText(dir), ec.message());
    }
    return {};
}

}  // namespace

base::Error Layout::EnsureDirs() const {
    // The directories are handled in this order, and the first failure returns at once, so the
    // directories after it are left uncreated.
    const std::pair<fs::path, bool> dirs[] = {
        {platform::FilePath(ConfigFile).parent_path(), false},
        {platform::FilePath(StateDir), true},
        {platform::FilePath(LogDir), false},
        {platform::FilePath(RuntimeDir), true},
    };
    for (const auto& [dir, ownerOnly] : dirs) {
        if (auto err = ensureDir(dir, ownerOnly)) return err;
    }
    return {};
}

Layout System() { return systemLayout(NativeRules(), platform::ProcessEnv()); }

Layout User() { return userLayout(NativeRules(), platform::ProcessEnv(), platform::CurrentUser()); }

Layout Default() {
    return defaultLayout(NativeRules(), platform::ProcessEnv(), platform::CurrentUser(), Privileged());
}

std::vector<Layout> Candidates() {
    return candidates(NativeRules(), platform::ProcessEnv(), platform::CurrentUser());
}

bool Privileged() { return platform::Privileged(); }

}  // namespace korvane::paths
