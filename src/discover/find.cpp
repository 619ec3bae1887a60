/*
 * Runs discovery. find walks the candidate layouts, vets each with a guard, probes each with a
 * prober, and keeps the first unsafe directory and the first refusal for the final error. The
 * public Find gives it paths::Candidates, paths::Default, Vet and a prober that parks the winning
 * connection in the caller's optional. The two-argument Find and Reachable close whatever they
 * connect before returning.
 */
#include "discover/find.h"

#include "ipc/dial.h"
#include "ipc/errors.h"
#include "platform/privatedir.h"

#include <fmt/format.h>

#include <optional>

namespace korvane::discover {

const base::Error ErrAccessDenied = base::Sentinel("korvaned is running but refused this user");

base::Result<ipc::Conn> dialProbe(const base::Context& ctx, std::string_view scheme, std::string_view addr) {
    // The child ends at kProbeTimeout or when ctx ends, whichever comes first, so once ctx is
    // cancelled each remaining probe fails at once.
    auto [child, cancel] = base::WithTimeout(ctx, kProbeTimeout);
    base::CancelOnExit done(cancel);
    return ipc::DialContext(child, scheme, addr);  // the connection outlives the probe's context
}

base::Error probe(const base::Context& ctx, std::string_view scheme, std::string_view addr) {
    auto conn = dialProbe(ctx, scheme, addr);
    if (!conn) return conn.error();
    conn->Close();
    return {};
}

bool accessDenied(const base::Error& err) { return ipc::IsAccessDenied(err); }

base::Error Vet(const paths::Layout& layout) {
    if (layout.Source != paths::SourceUser || layout.RuntimeDir.empty()) return {};
    base::Error err = platform::EnsurePrivateDir(layout.RuntimeDir);
    // Only ErrUnsafeDir blocks the layout; any other failure, such as a directory that cannot be
    // created, yields no error, so the layout is probed and reported as unreachable.
    return base::Is(err, platform::ErrUnsafeDir) ? err : base::Error();
}

base::Result<Found> find(const base::Context& ctx, std::string_view endpoint,
                         const std::vector<paths::Layout>& candidates,
                         const std::function<paths::Layout()>& fallback, const Prober& probe,
                         const Guard& guard) {
    if (!endpoint.empty()) {
        auto ep = ipc::ParseEndpoint(endpoint);
        if (!ep) return ep.error();
        return Found{*ep, fallback(), {std::string(endpoint)}};
    }

    std::vector<std::string> tried;
    std::optional<std::string> refused;
    base::Error unsafe;
    for (const auto& layout : candidates) {
        auto ep = ipc::ParseEndpoint(layout.Endpoint);
        if (!ep) continue;
        // Recorded before the guard runs, so a layout rejected as unsafe still appears in the
        // unreachable message.
        tried.push_back(layout.Endpoint);
        if (base::Error err = guard ? guard(layout) : base::Error()) {
            // Only the first unsafe directory is kept, and it outranks any refusal when nothing
            // answers.
            if (!unsafe) unsafe = err;
            continue;
        }
        base::Error err = probe(ctx, ep->scheme, ep->addr);
        if (!err) return Found{*ep, layout, std::move(tried)};
        // A refusal does not stop the walk: with a denied first candidate and a live second, the
        // live one is returned.
        if (!refused && accessDenied(err)) refused = layout.Endpoint;
    }
    if (unsafe) return unsafe;
    if (refused) return base::Wrap(ErrAccessDenied, "{} ({})", ErrAccessDenied, *refused);
    return base::Wrap(ipc::ErrUnreachable, "{} (tried {})", ipc::ErrUnreachable, fmt::join(tried, ", "));
}

base::Result<Found> Find(const base::Context& ctx, std::string_view endpoint, std::optional<ipc::Conn>& open) {
    // Drops any connection left from an earlier call, so a named endpoint, which find never
    // probes, leaves open empty.
    open.reset();
    // find stops at the first probe that connects: that connection is the one to keep.
    auto keep = [&](const base::Context& c, std::string_view scheme, std::string_view addr) -> base::Error {
        auto conn = dialProbe(c, scheme, addr);
        if (!conn) return conn.error();
        open = std::move(*conn);
        return {};
    };
    auto found = find(ctx, endpoint, endpoint.empty() ? paths::Candidates() : std::vector<paths::Layout>{},
                      paths::Default, keep, Vet);
    // On failure open is emptied, so the caller never holds a connection alongside an error.
    if (!found) open.reset();
    return found;
}

base::Result<Found> Find(const base::Context& ctx, std::string_view endpoint) {
    std::optional<ipc::Conn> open;  // closed on return
    return Find(ctx, endpoint, open);
}

bool Reachable(const base::Context& ctx, std::string_view endpoint) {
    auto ep = ipc::ParseEndpoint(endpoint);
    return ep && !probe(ctx, ep->scheme, ep->addr);
}

}  // namespace korvane::discover
