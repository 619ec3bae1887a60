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

// A child of ctx that ends `d` from now when d is above 0, else one that can only be cancelled.
std::pair<base::Context, base::CancelFunc> withTimeout(const base::Context& ctx, std::chrono::nanoseconds d);

// A client and the context its requests run under: a child of the command's context that ends at the
// client's time-out, and is cancelled when the Call is destroyed.
class Call {
public:
    Call(ipc::Client c, std::pair<base::Context, base::CancelFunc> child)
        : client(std::move(c)), ctx(std::move(child.first)), cancel_(std::move(child.second)) {}
    Call(Call&& o) noexcept : client(std::move(o.client)), ctx(std::move(o.ctx)), cancel_(std::exchange(o.cancel_, {})) {}
    Call& operator=(Call&&) = delete;
    ~Call() {
        if (cancel_) cancel_();
    }

    ipc::Client client;
    base::Context ctx;

private:
    base::CancelFunc cancel_;
};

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

    // A client with the --timeout per-request time-out (or `timeout`) and a child of ctx for its requests that
    // ends after the same time-out (withTimeout). Errors: those of client.
    base::Result<Call> call(const base::Context& ctx) const { return call(ctx, timeout); }
    base::Result<Call> call(const base::Context& ctx, std::chrono::nanoseconds timeout) const;

    // Gets a client and makes one call on it, fn(client, requestContext), under a --timeout child of ctx.
    template <class F>
    auto request(const base::Context& ctx, F&& fn) const -> decltype(fn(std::declval<const ipc::Client&>(), ctx));
};

template <class F>
auto Env::request(const base::Context& ctx, F&& fn) const -> decltype(fn(std::declval<const ipc::Client&>(), ctx)) {
    auto c = call(ctx);
    if (!c) return c.error();
    return fn(c->client, c->ctx);
}

}  // namespace korvane::cli
