// The simulator's settings: where it lives, how it listens, and how its simulated world behaves over time.
// Every duration has a realistic default; tests pass short fixed ones for speed and determinism.
#pragma once

#include "base/error.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::sim {

using Duration = std::chrono::milliseconds;

// How "/v1/update/apply" finishes an install.
//   restart: with "restart" set, the process really exits and comes back with the new version;
//   pending: the new version is installed but the service cannot restart itself (RestartPending);
//   command: as pending, and the reply names a command that finishes the update;
//   stale:   restarts, but comes back still running the old version;
//   fail:    installing fails with "update_failed".
enum class UpdateMode { Restart, Pending, Command, Stale, Fail };

struct Paths {
    std::string configFile;  // the configuration document (JSON, which is also valid YAML)
    std::string stateDir;    // sim state, ipc.token, service markers
    std::string logDir;      // korvaned.log
    std::string runtimeDir;  // pid file
    std::string socket;      // the control-plane unix socket
    std::string admin;       // the admin (fault) unix socket, beside the endpoint
};

struct Options {
    Paths paths;
    std::string root;      // the root directory in use, when one is (for commands shown to users)
    std::string tcp;       // "HOST:PORT" for the token-protected TCP listener; empty: none
    bool tcpPublic = false;  // the TCP listener may be on an address other computers reach
    std::string group;     // open the unix socket to this group (mode 0660); empty: owner only
    uint64_t seed = 0;     // random seed; 0: a random one
    bool seeded = false;

    Duration connectDelay{1800};
    Duration disconnectDelay{400};
    Duration reconnectDelay{3000};
    Duration statsInterval{1000};
    Duration keepAlive{15000};
    Duration loginTTL{std::chrono::minutes(10)};
    std::optional<Duration> autoApprove;  // approve a pending sign-in by itself after this long
    Duration probeDelay{1500};
    Duration downloadDelay{3000};
    Duration restartDowntime{1500};       // how long the service is away during a restart
    Duration replyDelay{0};               // added before every control-plane reply

    std::string version = "v2.3.0";       // the version it runs at first start
    std::string latest = "v2.4.0";        // the newest version update checks find
    UpdateMode updateMode = UpdateMode::Restart;
    std::string restartCommand;           // what the "command" mode answers
    bool updateSection = true;            // the configuration document has an "update" section
    bool signedIn = false;                // start with an account signed in (first start only)
    bool guest = false;                   // sign-ins approve a guest (anonymous) account
    int loginPort = 0;                    // loopback port of the sign-in page; 0: any free one
    bool verbose = false;                 // log to standard error too
};

// "1.5s", "300ms", "2m", "1h30m", "0": base::ParseDuration, rounded to the millisecond; blanks around it are
// ignored. A negative duration is refused: "time: negative duration %q".
base::Result<Duration> ParseDuration(std::string_view text);

std::string_view UpdateModeName(UpdateMode m);
base::Result<UpdateMode> ParseUpdateMode(std::string_view text);

}  // namespace korvane::sim
