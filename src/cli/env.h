// What every command of one run shares: the root command's flags, the printer, and how a command gets its
// client and its request contexts.
#pragma once

#include "base/context.h"
#include "base/error.h"
#include "cli/ui/printer.h"
#include "ipc/client.h"

#include <chrono>
#include <iosfwd>
#include <string>
#include <utility>

namespace korvane::cli {

struct Env {
    std::string endpoint;  // --endpoint; empty means discover
    std::string token;     // --token
    std::chrono::nanoseconds timeout = std::chrono::seconds(30);  // --timeout
    bool json = false;     // --json
    ui::Printer out;       // the printer on standard output
    int inFd = 0;          // where confirm reads its answer (standard input)

    explicit Env(ui::Printer printer) : out(printer) {}

    // Finds the endpoint (the --endpoint flag, or discovery) and builds a client with the token (--token, or
    // else KORVANE_TOKEN) and the --timeout per-request time-out. Errors: those of discovery (not reachable,
    // access refused, an endpoint that does not parse).
    base::Result<ipc::Client> client(const base::Context& ctx) const;
    base::Result<ipc::Client> clientWithTimeout(const base::Context& ctx, std::chrono::nanoseconds timeout) const;

    // Gets a client and makes one call on it, call(client, requestContext), under a --timeout child of ctx.
    template <class F>
    auto request(const base::Context& ctx, F&& call) const
        -> decltype(call(std::declval<const ipc::Client&>(), ctx));
};

// A child of ctx that ends `d` from now when d is above 0, else one that can only be cancelled.
std::pair<base::Context, base::CancelFunc> withTimeout(const base::Context& ctx, std::chrono::nanoseconds d);

template <class F>
auto Env::request(const base::Context& ctx, F&& call) const -> decltype(call(std::declval<const ipc::Client&>(), ctx)) {
    auto c = client(ctx);
    if (!c) return c.error();
    auto [rctx, cancel] = withTimeout(ctx, timeout);
    base::CancelOnExit guard(cancel);
    return call(*c, rctx);
}

}  // namespace korvane::cli
