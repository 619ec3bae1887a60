/*
 * Parses the desktop application's flags by hand in the platform's standard syntax and builds the
 * matching usage text. parseFlags walks args left to right and writes each recognised value into
 * the caller's Flags in place, so fields not named keep the defaults passed in. It returns at the
 * first help request or error, and any values assigned before that point stay in flags. usage
 * builds its text from the same usage strings and adds a default only when one is set.
 */
#include "flags.h"

#include "base/gofmt.h"

#include <fmt/format.h>

#include <optional>

namespace korvane::guientry {

namespace {

constexpr std::string_view kEndpointUsage = "daemon endpoint, e.g. tcp:127.0.0.1:7749 (development; normally resolved)";
constexpr std::string_view kVersionUsage = "print the version and exit";

// The words the platform accepts for a boolean.
std::optional<bool> parseBool(std::string_view v) {
    // Matching is exact and case-sensitive against six spellings for each value, so "TRUE" gives
    // true, while "tRUE", "yes" and "" all give nullopt.
    for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
        if (v == t) return true;
    }
    for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
        if (v == f) return false;
    }
    return std::nullopt;
}

}  // namespace

Parsed parseFlags(std::span<const std::string> args, Flags& flags) {
    Parsed p;
    size_t i = 0;
    auto fail = [&](std::string message) {
        p.outcome = Parsed::Failed;
        p.error = std::move(message);
        return p;
    };
    while (i < args.size()) {
        std::string_view s = args[i];
        // Both a lone "-" and a word without a leading dash end the flags and stay in rest, so "-"
        // followed by "-version" leaves both words as arguments.
        if (s.size() < 2 || s[0] != '-') break;  // not a flag: the rest are arguments
        size_t dashes = 1;
        if (s[1] == '-') {
            dashes = 2;
            if (s.size() == 2) {  // "--" ends the flags
                i++;
                break;
            }
        }
        std::string_view name = s.substr(dashes);
        // After one or two dashes are stripped, a name that begins with '-' (three dashes) or '='
        // ("-=x") is rejected.
        if (name.empty() || name[0] == '-' || name[0] == '=') return fail(fmt::format("bad flag syntax: {}", s));
        i++;
        std::optional<std::string_view> value;
        // The split is at the first '=', so "-endpoint=a=b" gives name "endpoint" and value "a=b";
        // "-endpoint=" gives an empty value, which is accepted.
        if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "version") {
            // A bare "-version" sets true without taking the next word, so in "-version false" the
            // word "false" remains in rest.
            if (!value) {
                flags.Version = true;
                continue;
            }
            std::optional<bool> b = parseBool(*value);
            if (!b) {
                return fail(fmt::format("invalid boolean value {} for -{}: parse error", base::Quote(*value), name));
            }
            flags.Version = *b;
        } else if (name == "endpoint") {
            if (!value) {
                // Without '=', endpoint takes the next argument whatever it looks like, even
                // "-version"; if there is no next argument, parsing fails.
                if (i == args.size()) return fail(fmt::format("flag needs an argument: -{}", name));
                value = args[i++];
            }
            flags.Endpoint = std::string(*value);
        } else if (name == "h" || name == "help") {
            // Help returns at once, so later arguments are never examined and rest stays empty.
            p.outcome = Parsed::Help;
            return p;
        } else {
            return fail(fmt::format("flag provided but not defined: -{}", name));
        }
    }
    // rest starts where the loop stopped, which is past "--" when that ended the flags.
    p.rest.assign(args.begin() + std::ptrdiff_t(i), args.end());
    return p;
}

std::string usage(const Flags& defaults) {
    std::string out = "Usage of korvane-gui:\n";
    out += fmt::format("  -endpoint string\n    \t{}", kEndpointUsage);
    // The default is shown quoted and only when it is not empty; the version default is shown only
    // when true.
    if (!defaults.Endpoint.empty()) out += fmt::format(" (default {})", base::Quote(defaults.Endpoint));
    out += fmt::format("\n  -version\n    \t{}", kVersionUsage);
    if (defaults.Version) out += " (default true)";
    out += "\n";
    return out;
}

}  // namespace korvane::guientry
