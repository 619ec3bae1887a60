// The layout rules as plain functions of an environment view and the user's identity, for both rule sets:
// Windows (ProgramData, LOCALAPPDATA, named-pipe endpoints, backslash joins) and POSIX (XDG directories,
// unix-socket endpoints in the runtime directories, slash joins). The running build uses its own platform's
// rules; the other set is computed the same way, so both are testable anywhere.
#pragma once

#include "paths/layout.h"
#include "platform/env.h"
#include "platform/user.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::paths {

enum class Rules { Windows, Posix };

// The rule set of the platform this program was built for.
Rules NativeRules();

// `name` inside `dir` with the rule set's separator; a relative `name` alone when `dir` is empty.
std::string join(Rules rules, std::string_view dir, std::string_view name);

// The system layout: Windows %ProgramData%\Korvane ("C:\ProgramData\Korvane" when ProgramData is empty) with
// "npipe:korvaned"; POSIX /etc/korvane/config.yaml, /var/lib/korvane, /var/log/korvane, /run/korvane with
// the socket korvaned.sock in the runtime directory.
Layout systemLayout(Rules rules, const platform::EnvView& env);

// The per-user layout: Windows %LOCALAPPDATA%\Korvane (else %USERPROFILE%\AppData\Local\Korvane) with
// "npipe:korvaned-" + userPipeSuffix; POSIX the XDG configuration, state and runtime directories
// (falling back to ~/.config, ~/.local/state and /tmp/korvane-<uid>) with the socket in the runtime directory.
Layout userLayout(Rules rules, const platform::EnvView& env, const platform::UserIdentity& user);

// The layout under a KORVANE_ROOT directory: config.yaml, state, logs and run inside it; Windows serves
// "npipe:korvaned-dev", POSIX the socket korvaned.sock in the run directory.
Layout rootLayout(Rules rules, std::string_view root);

// The suffix of the per-user pipe name: the user's SID; else USERNAME with every backslash turned into "-";
// else "user".
std::string userPipeSuffix(const platform::EnvView& env, const platform::UserIdentity& user);

// Applies the KORVANE_ environment overrides: KORVANE_ROOT replaces the whole layout with rootLayout; then each
// of KORVANE_CONFIG, KORVANE_STATE_DIR, KORVANE_LOG_DIR and KORVANE_ENDPOINT, when set, replaces its one field.
// Any replacement makes the source "override". Values are taken as they are.
Layout withOverrides(Rules rules, Layout layout, const platform::EnvView& env);

// The layouts discovery tries (see Candidates) and the layout of a process (see Default).
std::vector<Layout> candidates(Rules rules, const platform::EnvView& env, const platform::UserIdentity& user);
Layout defaultLayout(Rules rules, const platform::EnvView& env, const platform::UserIdentity& user,
                     bool privileged);

}  // namespace korvane::paths
