#include "cli/env.h"

#include "discover/discover.h"
#include "platform/env.h"

namespace korvane::cli {

base::Result<ipc::Client> Env::client(const base::Context& ctx) const { return clientWithTimeout(ctx, timeout); }

namespace {

// The endpoint named by --endpoint is taken as it is: discovery would add only the default layout, which
// nothing here reads and which can cost a look-up in the account database. A discovered endpoint comes with
// the connection that discovery made to it, which the first request then uses.
base::Result<ipc::Endpoint> findEndpoint(const base::Context& ctx, const std::string& endpoint,
                                         std::optional<ipc::Conn>& open) {
    if (!endpoint.empty()) return ipc::ParseEndpoint(endpoint);
    auto found = discover::Find(ctx, endpoint, open);
    if (!found) return found.error();
    return std::move(found->Endpoint);
}

}  // namespace

base::Result<ipc::Client> Env::clientWithTimeout(const base::Context& ctx, std::chrono::nanoseconds t) const {
    std::optional<ipc::Conn> open;
    auto ep = findEndpoint(ctx, endpoint, open);
    if (!ep) return ep.error();
    std::string tok = token.empty() ? platform::Getenv("KORVANE_TOKEN") : token;
    if (open) return ipc::NewClient(std::move(*ep), std::move(*open), std::move(tok), t);
    return ipc::NewClient(std::move(*ep), std::move(tok), t);
}

base::Result<Call> Env::call(const base::Context& ctx, std::chrono::nanoseconds t) const {
    auto c = clientWithTimeout(ctx, t);
    if (!c) return c.error();
    return Call(std::move(*c), withTimeout(ctx, t));
}

std::pair<base::Context, base::CancelFunc> withTimeout(const base::Context& ctx, std::chrono::nanoseconds d) {
    if (d > std::chrono::nanoseconds(0)) return base::WithTimeout(ctx, d);
    return base::WithCancel(ctx);
}

}  // namespace korvane::cli
