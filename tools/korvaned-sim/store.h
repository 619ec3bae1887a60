// What the simulator keeps on disk under its root: the configuration document, its own state across
// restarts (version, installed update, signed-in account), the access token and the log.
#pragma once

#include "base/error.h"
#include "ipc/config.h"
#include "ipc/records.h"
#include "options.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane::sim {

struct Persisted {
    std::string version;         // the version running; empty before the first start
    std::string pendingVersion;  // installed, running after the next start
    std::optional<ipc::Account> account;
};

class Store {
public:
    explicit Store(Paths paths) : paths_(std::move(paths)) {}

    // Creates the configuration, state, log and runtime directories; state and logs are made owner-only
    // when created (the log holds sign-in codes). The runtime directory, where the socket and the pid file
    // live, must be this user's alone (platform::EnsurePrivateDir: created 0700, or refused when another
    // user owns it or can write to it).
    base::Error EnsureDirs() const;

    // The configuration document; a missing file gives the default one (with or without an "update" section)
    // and writes it. Errors: an unreadable file or one that is not a JSON object with a "vpn" object.
    base::Result<ipc::Config> LoadConfig(bool updateSection) const;
    base::Error SaveConfig(const ipc::Config& doc) const;

    // The state of earlier runs; nothing (all empty) when there is none or it does not parse.
    Persisted LoadState() const;
    base::Error SaveState(const Persisted& s) const;

    // Writes the access token to "ipc.token" in the state directory, readable by the owner only.
    base::Error WriteToken(std::string_view token) const;

    // Appends one line to korvaned.log in the log directory (created 0600); failures are ignored.
    void AppendLog(std::string_view line) const;

    const Paths& paths() const { return paths_; }

private:
    Paths paths_;
};

// The service's log file: korvaned.log in the log directory (empty without one). It is private to the
// user (platform::AppendPrivateLog): it holds sign-in codes.
std::string LogFile(const Paths& p);

}  // namespace korvane::sim
