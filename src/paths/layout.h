// Where the service keeps its configuration, state, logs and runtime files, and the endpoint it serves, for a
// system-wide, a per-user and a development ("override") installation.
//
// Layouts are computed from the environment each time they are asked for; nothing is cached. The programs only
// read these places; EnsureDirs exists for tools that set up a layout.
#pragma once

#include "base/error.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::paths {

// Where a layout came from: "system", "user" or "override".
using Source = std::string;
inline constexpr std::string_view SourceSystem = "system";
inline constexpr std::string_view SourceUser = "user";
inline constexpr std::string_view SourceOverride = "override";

struct Layout {
    std::string ConfigFile;  // the service's configuration file
    std::string StateDir;    // the service's state (the access token file lives here)
    std::string LogDir;      // the service's logs
    std::string RuntimeDir;  // the service's runtime files
    std::string Endpoint;    // the control-plane endpoint, as an endpoint text ("unix:/run/korvane/korvaned.sock")
    paths::Source Source;

    // The path of `name` inside StateDir, joined with this platform's separator.
    std::string State(std::string_view name) const;

    // Creates the configuration file's directory and the state, log and runtime directories (with their
    // parents) when missing. The state and runtime directories are made accessible to their owner only.
    // Errors: the first directory that could not be created or restricted, with the system's reason.
    base::Error EnsureDirs() const;

    friend bool operator==(const Layout&, const Layout&) = default;
};

// The system-wide layout, without overrides.
Layout System();
// The current user's layout, without overrides.
Layout User();
// The layout this process would use by itself: System() when Privileged(), else User(); then the KORVANE_
// overrides of the environment.
Layout Default();
// The layouts discovery tries, in order: the KORVANE_ROOT layout alone when KORVANE_ROOT is set; otherwise
// System() and then User(), each with the environment's overrides.
std::vector<Layout> Candidates();
// Whether this process runs with administrative rights (effective user id 0; on Windows an elevated token or
// LocalSystem). Any failure to find out counts as false.
bool Privileged();

}  // namespace korvane::paths
