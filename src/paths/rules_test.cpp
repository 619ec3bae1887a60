/*
 * Checks the rule functions for both rule sets on any build by feeding them a map-backed
 * environment view and fixed user identities. Table-driven cases pin the Windows and POSIX system
 * and user layouts, the pipe suffix, the root override and each field override. Others cover the
 * candidate list and the privilege-based default. Comparisons use Layout's defaulted equality, so
 * every field, Source included, must match.
 */
#include "paths/rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace korvane::paths {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// The transparent comparator lets find take a string_view without building a string. Missing names
// read as the empty text, just as unset variables do.
platform::EnvView envOf(Vars vars) {
    return [vars = std::move(vars)](std::string_view name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
}

// This identity has a SID, so its pipe suffix is the SID and USERNAME is never consulted.
const platform::UserIdentity kWindowsUser{.sid = "S-1-5-21-1-2-3-1001", .uid = 0, .home = ""};
// The home is used only when HOME is empty, and uid 1000 names the /tmp fallback runtime
// directory.
const platform::UserIdentity kPosixUser{.sid = "", .uid = 1000, .home = "/home/ana"};

// ---- Windows rules -------------------------------------------------------------------------------------

TEST(WindowsRules, Layouts) {
    struct Case {
        const char* name;
        Vars vars;
        Layout system, user;
    };
    // Each case gives the system layout and then the user layout, in field order: config, state,
    // logs, run, endpoint, source.
    const Case cases[] = {
        {"everything set",
         {{"ProgramData", R"(D:\Data)"}, {"LOCALAPPDATA", R"(C:\Users\ana\AppData\Local)"}},
         {R"(D:\Data\Korvane\config.yaml)", R"(D:\Data\Korvane\state)", R"(D:\Data\Korvane\logs)",
          R"(D:\Data\Korvane\run)", "npipe:korvaned", "system"},
         {R"(C:\Users\ana\AppData\Local\Korvane\config.yaml)", R"(C:\Users\ana\AppData\Local\Korvane\state)",
          R"(C:\Users\ana\AppData\Local\Korvane\logs)", R"(C:\Users\ana\AppData\Local\Korvane\run)",
          "npipe:korvaned-S-1-5-21-1-2-3-1001", "user"}},
        {"ProgramData and LOCALAPPDATA empty, USERPROFILE set",
         {{"USERPROFILE", R"(C:\Users\ana)"}},
         {R"(C:\ProgramData\Korvane\config.yaml)", R"(C:\ProgramData\Korvane\state)",
          R"(C:\ProgramData\Korvane\logs)", R"(C:\ProgramData\Korvane\run)", "npipe:korvaned", "system"},
         {R"(C:\Users\ana\AppData\Local\Korvane\config.yaml)", R"(C:\Users\ana\AppData\Local\Korvane\state)",
          R"(C:\Users\ana\AppData\Local\Korvane\logs)", R"(C:\Users\ana\AppData\Local\Korvane\run)",
          "npipe:korvaned-S-1-5-21-1-2-3-1001", "user"}},
        {"nothing set: the user base is relative",
         {},
         {R"(C:\ProgramData\Korvane\config.yaml)", R"(C:\ProgramData\Korvane\state)",
          R"(C:\ProgramData\Korvane\logs)", R"(C:\ProgramData\Korvane\run)", "npipe:korvaned", "system"},
         {R"(AppData\Local\Korvane\config.yaml)", R"(AppData\Local\Korvane\state)",
          R"(AppData\Local\Korvane\logs)", R"(AppData\Local\Korvane\run)", "npipe:korvaned-S-1-5-21-1-2-3-1001",
          "user"}},
    };
    // In the empty case ProgramData falls back to C:\ProgramData, while the user base stays
    // relative because an empty USERPROFILE joins to the bare suffix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(systemLayout(Rules::Windows, envOf(c.vars)), c.system);
        EXPECT_EQ(userLayout(Rules::Windows, envOf(c.vars), kWindowsUser), c.user);
    }
}

TEST(WindowsRules, UserPipeSuffix) {
    // An identity without a SID forces the USERNAME path.
    const platform::UserIdentity noSid{};
    EXPECT_EQ(userPipeSuffix(envOf({{"USERNAME", "ana"}}), kWindowsUser), "S-1-5-21-1-2-3-1001");
    EXPECT_EQ(userPipeSuffix(envOf({{"USERNAME", R"(CORP\ana)"}}), noSid), "CORP-ana");
    // Conversion is per character, so two backslashes become two dashes.
    EXPECT_EQ(userPipeSuffix(envOf({{"USERNAME", R"(a\\b)"}}), noSid), "a--b");
    // With neither a SID nor USERNAME the suffix is "user".
    EXPECT_EQ(userPipeSuffix(envOf({}), noSid), "user");
    EXPECT_EQ(userLayout(Rules::Windows, envOf({{"USERNAME", R"(CORP\ana)"}}), noSid).Endpoint,
              "npipe:korvaned-CORP-ana");
}

TEST(WindowsRules, RootOverrideReplacesEverything) {
    // ProgramData is present to show that the root layout ignores it.
    auto env = envOf({{"KORVANE_ROOT", R"(C:\dev\k)"}, {"ProgramData", R"(D:\Data)"}});
    auto list = candidates(Rules::Windows, env, kWindowsUser);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Layout{R"(C:\dev\k\config.yaml)", R"(C:\dev\k\state)", R"(C:\dev\k\logs)",
                               R"(C:\dev\k\run)", "npipe:korvaned-dev", "override"}));
    // Once KORVANE_ROOT is set, privilege no longer matters: both defaults equal the single
    // candidate.
    EXPECT_EQ(defaultLayout(Rules::Windows, env, kWindowsUser, true), list[0]);
    EXPECT_EQ(defaultLayout(Rules::Windows, env, kWindowsUser, false), list[0]);
}

// ---- Overrides and candidates (the same for both rule sets) ---------------------------------------------

TEST(Overrides, EachVariableReplacesOneField) {
    for (Rules rules : {Rules::Windows, Rules::Posix}) {
        const auto base = envOf({});
        // Each variable is applied alone to this base, and exactly its field is expected to become
        // "/x", with Source becoming override.
        const Layout sys = systemLayout(rules, base);
        struct Case {
            const char* var;
            std::string Layout::*field;
        };
        for (auto [var, field] : {Case{"KORVANE_CONFIG", &Layout::ConfigFile},
                                  Case{"KORVANE_STATE_DIR", &Layout::StateDir},
                                  Case{"KORVANE_LOG_DIR", &Layout::LogDir},
                                  Case{"KORVANE_ENDPOINT", &Layout::Endpoint}}) {
            SCOPED_TRACE(var);
            Layout want = sys;
            want.*field = "/x";
            want.Source = "override";
            EXPECT_EQ(withOverrides(rules, sys, envOf({{var, "/x"}})), want);
        }
        EXPECT_EQ(withOverrides(rules, sys, base), sys) << "no variables: unchanged, source kept";
    }
}

TEST(Overrides, RootThenFieldVariables) {
    // The endpoint override is applied after the root, replacing the root's unix socket while
    // keeping its directories.
    auto env = envOf({{"KORVANE_ROOT", "/dev/k"}, {"KORVANE_ENDPOINT", "tcp:127.0.0.1:7373"}});
    auto list = candidates(Rules::Posix, env, kPosixUser);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Layout{"/dev/k/config.yaml", "/dev/k/state", "/dev/k/logs", "/dev/k/run",
                               "tcp:127.0.0.1:7373", "override"}));
}

TEST(Candidates, SystemThenUserSharingTheEndpointOverride) {
    for (Rules rules : {Rules::Windows, Rules::Posix}) {
        auto env = envOf({{"KORVANE_ENDPOINT", "tcp:127.0.0.1:7373"}});
        const platform::UserIdentity& user = rules == Rules::Windows ? kWindowsUser : kPosixUser;
        auto list = candidates(rules, env, user);
        ASSERT_EQ(list.size(), 2u);
        // The expected layouts come from the same environment and then take the shared endpoint
        // and the override source, so only those two fields may differ from the bases.
        Layout sys = systemLayout(rules, env), usr = userLayout(rules, env, user);
        sys.Endpoint = usr.Endpoint = "tcp:127.0.0.1:7373";
        sys.Source = usr.Source = "override";
        EXPECT_EQ(list[0], sys);
        EXPECT_EQ(list[1], usr);
    }
}

TEST(Default, PrivilegeChoosesTheLayout) {
    auto env = envOf({{"KORVANE_STATE_DIR", "/s"}});
    // With an empty Windows environment, privileged picks the system pipe and unprivileged the
    // SID-suffixed user pipe.
    Layout priv = defaultLayout(Rules::Windows, envOf({}), kWindowsUser, true);
    EXPECT_EQ(priv.Endpoint, "npipe:korvaned");
    EXPECT_EQ(priv.Source, "system");
    Layout user = defaultLayout(Rules::Windows, envOf({}), kWindowsUser, false);
    EXPECT_EQ(user.Endpoint, "npipe:korvaned-S-1-5-21-1-2-3-1001");
    EXPECT_EQ(user.Source, "user");

    // Only StateDir changes. The configuration path still comes from kPosixUser's home, because
    // this environment has no HOME.
    Layout over = defaultLayout(Rules::Posix, env, kPosixUser, false);
    EXPECT_EQ(over.StateDir, "/s");
    EXPECT_EQ(over.Source, "override");
    EXPECT_EQ(over.ConfigFile, "/home/ana/.config/korvane/config.yaml");
}

// ---- POSIX rules ---------------------------------------------------------------------------------------

TEST(PosixRules, SystemLayout) {
    // XDG_RUNTIME_DIR is set to show that the system layout ignores it and keeps /run/korvane.
    EXPECT_EQ(systemLayout(Rules::Posix, envOf({{"XDG_RUNTIME_DIR", "/run/user/0"}})),
              (Layout{"/etc/korvane/config.yaml", "/var/lib/korvane", "/var/log/korvane", "/run/korvane",
                      "unix:/run/korvane/korvaned.sock", "system"}));
}

TEST(PosixRules, UserLayoutFollowsXdg) {
    struct Case {
        const char* name;
        Vars vars;
        Layout want;
    };
    // The trailing slash in "/st/" is not doubled, because join skips the separator when the
    // directory already ends with one.
    const Case cases[] = {
        {"XDG variables set",
         {{"HOME", "/home/ana"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_STATE_HOME", "/st/"},
          {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {"/cfg/korvane/config.yaml", "/st/korvane", "/st/korvane/logs", "/run/user/1000/korvane",
          "unix:/run/user/1000/korvane/korvaned.sock", "user"}},
        {"fallbacks from HOME",
         {{"HOME", "/home/bo"}},
         {"/home/bo/.config/korvane/config.yaml", "/home/bo/.local/state/korvane",
          "/home/bo/.local/state/korvane/logs", "/tmp/korvane-1000", "unix:/tmp/korvane-1000/korvaned.sock",
          "user"}},
        {"relative XDG values are ignored; no HOME: the account's home",
         {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", "st"}, {"XDG_RUNTIME_DIR", "run"}},
         {"/home/ana/.config/korvane/config.yaml", "/home/ana/.local/state/korvane",
          "/home/ana/.local/state/korvane/logs", "/tmp/korvane-1000", "unix:/tmp/korvane-1000/korvaned.sock",
          "user"}},
    };
    // In the third case each relative XDG value fails the leading-slash test, and without HOME the
    // account's home /home/ana supplies every fallback.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userLayout(Rules::Posix, envOf(c.vars), kPosixUser), c.want);
    }
}

TEST(PosixRules, RootOverride) {
    // The trailing slash of "/dev/k/" is not doubled by join.
    EXPECT_EQ(rootLayout(Rules::Posix, "/dev/k/"), (Layout{"/dev/k/config.yaml", "/dev/k/state", "/dev/k/logs",
                                                           "/dev/k/run", "unix:/dev/k/run/korvaned.sock",
                                                           "override"}));
    // A relative root keeps its relative directories, but its endpoint must name the socket by an absolute
    // path: "unix:rel/…" would be read as "/rel/…".
    // The working directory it is resolved against is this machine's, so only a POSIX build can check it.
    Layout rel = rootLayout(Rules::Posix, "rel");
    EXPECT_EQ(rel.RuntimeDir, "rel/run");
    if (NativeRules() == Rules::Posix) {
        // rel/run is relative, so socketEndpoint prepends the working directory; run from /work it
        // would give "unix:/work/rel/run/korvaned.sock".
        EXPECT_EQ(rel.Endpoint, "unix:" + (std::filesystem::current_path() / "rel/run/korvaned.sock").string());
    }
}

}  // namespace
}  // namespace korvane::paths
