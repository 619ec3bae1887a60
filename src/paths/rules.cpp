/*
 * Computes layouts from an environment view and a user identity, with the rule set passed in so
 * both Windows and POSIX results can be produced on any build. systemLayout and userLayout build
 * the base layouts and rootLayout the KORVANE_ROOT one. withOverrides then applies the KORVANE_
 * variables, and candidates and defaultLayout combine these steps. Paths are assembled with join.
 * POSIX unix endpoints go through socketEndpoint, which resolves a relative runtime directory
 * against the working directory when it can.
 */
#include "paths/rules.h"

#include "platform/texts.h"

#include <filesystem>
#include <string>

namespace korvane::paths {

namespace {

constexpr std::string_view kConfigName = "config.yaml";
constexpr std::string_view kStateName = "state";
constexpr std::string_view kLogsName = "logs";
constexpr std::string_view kRunName = "run";
constexpr std::string_view kSocketName = "korvaned.sock";

char separator(Rules rules) { return rules == Rules::Windows ? '\\' : '/'; }

// Under POSIX rules only a slash counts. Windows accepts either separator, so "C:\x\" or "C:/x/"
// gets no extra separator.
bool endsWithSeparator(Rules rules, std::string_view dir) {
    if (dir.empty()) return false;
    const char last = dir.back();
    return last == '/' || (rules == Rules::Windows && last == '\\');
}

// A base directory laid out with the fixed names: the shape of the Windows layouts and of the root override.
Layout underBase(Rules rules, std::string_view base, std::string endpoint, std::string_view source) {
    return Layout{
        .ConfigFile = join(rules, base, kConfigName),
        .StateDir = join(rules, base, kStateName),
        .LogDir = join(rules, base, kLogsName),
        .RuntimeDir = join(rules, base, kRunName),
        .Endpoint = std::move(endpoint),
        .Source = Source(source),
    };
}

// The socket endpoint in a runtime directory. A unix endpoint text always names an absolute path (a relative
// one would be read from the file-system root), so a relative directory is taken from the working directory.
std::string socketEndpoint(std::string_view runtimeDir) {
    std::filesystem::path dir(runtimeDir);
    // The resolved path replaces the original only when absolute() succeeds; on error the relative
    // path is kept.
    if (!runtimeDir.starts_with('/')) {
        std::error_code ec;
        auto abs = std::filesystem::absolute(dir, ec);
        if (!ec) dir = abs;
    }
    // Joined with POSIX rules on every rule set, for example "/run/korvane" gives
    // "unix:/run/korvane/korvaned.sock".
    return "unix:" + join(Rules::Posix, dir.string(), kSocketName);
}

// An XDG base-directory variable counts only when it holds an absolute path.
std::string xdgDir(const platform::EnvView& env, std::string_view name, const std::string& home,
                   std::string_view fallback) {
    std::string v = env(name);
    // For example, XDG_STATE_HOME "st" fails the leading-slash test, so home plus ".local/state"
    // is used instead.
    if (!v.empty() && v.front() == '/') return v;
    return join(Rules::Posix, home, fallback);
}

Layout posixUser(const platform::EnvView& env, const platform::UserIdentity& user) {
    std::string home = env("HOME");
    // HOME wins over the account's home directory, which is used only when HOME is empty.
    if (home.empty()) home = user.home;
    const std::string configHome = xdgDir(env, "XDG_CONFIG_HOME", home, ".config");
    const std::string state = join(Rules::Posix, xdgDir(env, "XDG_STATE_HOME", home, ".local/state"), "korvane");
    std::string runtime = env("XDG_RUNTIME_DIR");
    // For example, uid 1000 without an absolute XDG_RUNTIME_DIR gives "/tmp/korvane-1000", with no
    // "korvane" subdirectory appended in that case.
    runtime = !runtime.empty() && runtime.front() == '/' ? join(Rules::Posix, runtime, "korvane")
                                                         : "/tmp/korvane-" + std::to_string(user.uid);
    return Layout{
        .ConfigFile = join(Rules::Posix, join(Rules::Posix, configHome, "korvane"), kConfigName),
        .StateDir = state,
        .LogDir = join(Rules::Posix, state, kLogsName),
        .RuntimeDir = runtime,
        .Endpoint = socketEndpoint(runtime),
        .Source = Source(SourceUser),
    };
}

Layout windowsUser(const platform::EnvView& env, const platform::UserIdentity& user) {
    std::string base = env("LOCALAPPDATA");
    // When both LOCALAPPDATA and USERPROFILE are empty, join returns the bare relative
    // "AppData\Local\Korvane".
    base = base.empty() ? join(Rules::Windows, env("USERPROFILE"), R"(AppData\Local\Korvane)")
                        : join(Rules::Windows, base, "Korvane");
    return underBase(Rules::Windows, base, "npipe:korvaned-" + userPipeSuffix(env, user), SourceUser);
}

}  // namespace

Rules NativeRules() { return platform::Build() == "windows" ? Rules::Windows : Rules::Posix; }

std::string join(Rules rules, std::string_view dir, std::string_view name) {
    // Returning name unchanged for an empty dir means results can be relative paths.
    if (dir.empty()) return std::string(name);
    std::string out(dir);
    if (!endsWithSeparator(rules, dir)) out += separator(rules);
    out += name;
    return out;
}

Layout systemLayout(Rules rules, const platform::EnvView& env) {
    if (rules == Rules::Posix) {
        const std::string runtime = "/run/korvane";
        return Layout{
            .ConfigFile = "/etc/korvane/config.yaml",
            .StateDir = "/var/lib/korvane",
            .LogDir = "/var/log/korvane",
            .RuntimeDir = runtime,
            .Endpoint = socketEndpoint(runtime),
            .Source = Source(SourceSystem),
        };
    }
    std::string data = env("ProgramData");
    if (data.empty()) data = R"(C:\ProgramData)";
    // For example, ProgramData "D:\Data" gives the base "D:\Data\Korvane" and the config
    // "D:\Data\Korvane\config.yaml".
    return underBase(rules, join(rules, data, "Korvane"), "npipe:korvaned", SourceSystem);
}

Layout userLayout(Rules rules, const platform::EnvView& env, const platform::UserIdentity& user) {
    return rules == Rules::Posix ? posixUser(env, user) : windowsUser(env, user);
}

Layout rootLayout(Rules rules, std::string_view root) {
    // Windows root layouts share one fixed pipe name whatever the root. POSIX derives the socket
    // from the run directory, so the endpoint is filled in after underBase has computed
    // RuntimeDir.
    if (rules == Rules::Windows) return underBase(rules, root, "npipe:korvaned-dev", SourceOverride);
    Layout l = underBase(rules, root, "", SourceOverride);
    l.Endpoint = socketEndpoint(l.RuntimeDir);
    return l;
}

std::string userPipeSuffix(const platform::EnvView& env, const platform::UserIdentity& user) {
    if (!user.sid.empty()) return user.sid;
    std::string name = env("USERNAME");
    if (name.empty()) return "user";
    // Each backslash maps to one dash: "CORP\ana" becomes "CORP-ana" and "a\\b" becomes "a--b".
    for (char& c : name) {
        if (c == '\\') c = '-';
    }
    return name;
}

Layout withOverrides(Rules rules, Layout layout, const platform::EnvView& env) {
    // The root replaces the layout before the field variables are read, so those still apply on
    // top of it. rootLayout alone already sets the source to override.
    if (std::string root = env("KORVANE_ROOT"); !root.empty()) layout = rootLayout(rules, root);
    // RuntimeDir has no variable of its own; only KORVANE_ROOT changes it.
    const std::pair<std::string_view, std::string Layout::*> fields[] = {
        {"KORVANE_CONFIG", &Layout::ConfigFile},
        {"KORVANE_STATE_DIR", &Layout::StateDir},
        {"KORVANE_LOG_DIR", &Layout::LogDir},
        {"KORVANE_ENDPOINT", &Layout::Endpoint},
    };
    for (const auto& [name, field] : fields) {
        if (std::string v = env(name); !v.empty()) {
            layout.*field = std::move(v);
            layout.Source = Source(SourceOverride);
        }
    }
    return layout;
}

std::vector<Layout> candidates(Rules rules, const platform::EnvView& env,
                               const platform::UserIdentity& user) {
    // The base passed in is empty because KORVANE_ROOT, read inside withOverrides, replaces the
    // whole layout anyway.
    if (!env("KORVANE_ROOT").empty()) return {withOverrides(rules, Layout{}, env)};
    return {withOverrides(rules, systemLayout(rules, env), env),
            withOverrides(rules, userLayout(rules, env, user), env)};
}

Layout defaultLayout(Rules rules, const platform::EnvView& env, const platform::UserIdentity& user,
                     bool privileged) {
    return withOverrides(rules, privileged ? systemLayout(rules, env) : userLayout(rules, env, user), env);
}

}  // namespace korvane::paths
