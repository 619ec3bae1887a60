#include "cli/env.h"

#include "discover/discover.h"
#include "platform/env.h"

namespace korvane::cli {

base::Result<ipc::Client> Env::client(const base::Context& ctx) const { return clientWithTimeout(ctx, timeout); }

namespace {

// The endpoint named by --endpoint is taken as it is: discovery would add only the default layout, which
// nothing here reads and which can cost a look-up in the account database.
base::Result<ipc::Endpoint> findEndpoint(const base::Context& ctx, const std::string& endpoint) {
    if (!endpoint.empty()) return ipc::ParseEndpoint(endpoint);
    auto found = discover::Find(ctx, endpoint);
    if (!found) return found.error();
    return std::move(found->Endpoint);
}

}  // namespace

base::Result<ipc::Client> Env::clientWithTimeout(const base::Context& ctx, std::chrono::nanoseconds t) const {
    auto ep = findEndpoint(ctx, endpoint);
    if (!ep) return ep.error();
    std::string tok = token.empty() ? platform::Getenv("KORVANE_TOKEN") : token;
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
