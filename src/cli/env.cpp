#include "cli/env.h"

#include "discover/discover.h"
#include "platform/env.h"

namespace korvane::cli {

base::Result<ipc::Client> Env::client(const base::Context& ctx) const { return clientWithTimeout(ctx, timeout); }

base::Result<ipc::Client> Env::clientWithTimeout(const base::Context& ctx, std::chrono::nanoseconds t) const {
    auto found = discover::Find(ctx, endpoint);
    if (!found) return found.error();
    std::string tok = token.empty() ? platform::Getenv("KORVANE_TOKEN") : token;
    return ipc::NewClient(found->Endpoint, std::move(tok), t);
}

std::pair<base::Context, base::CancelFunc> withTimeout(const base::Context& ctx, std::chrono::nanoseconds d) {
    if (d > std::chrono::nanoseconds(0)) return base::WithTimeout(ctx, d);
    return base::WithCancel(ctx);
}

}  // namespace korvane::cli
