// The simulator's request handling, driven in-process: a request of any route with any body, to the control
// plane, the admin socket or the sign-in page, after a few set-ups that let the bodies reach deeper (signed
// in, a sign-in pending, connected). Every reply must be one its clients can read, and no request may hang.
//
// Input: byte 0 picks the set-up, byte 1 the route, the rest is the body.
#include "ipc/records.h"
#include "sim.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace korvane;
using namespace korvane::sim;
namespace asio = boost::asio;

enum class To { Service, Admin, Page };

struct Route {
    To to;
    std::string_view method, path;
};

constexpr std::array kRoutes = {
    Route{To::Service, "GET", "/v1/status"},           Route{To::Service, "GET", "/v1/locations"},
    Route{To::Service, "POST", "/v1/vpn/connect"},     Route{To::Service, "POST", "/v1/vpn/disconnect"},
    Route{To::Service, "GET", "/v1/config"},           Route{To::Service, "PATCH", "/v1/config"},
    Route{To::Service, "POST", "/v1/auth/login"},      Route{To::Service, "GET", "/v1/auth/login"},
    Route{To::Service, "DELETE", "/v1/auth/login"},    Route{To::Service, "POST", "/v1/auth/logout"},
    Route{To::Service, "POST", "/v1/update/check"},    Route{To::Service, "POST", "/v1/update/apply"},
    Route{To::Service, "POST", "/v1/debug/probe"},     Route{To::Service, "PUT", "/v1/status"},
    Route{To::Service, "POST", "/v1/nowhere"},         Route{To::Admin, "GET", "/state"},
    Route{To::Admin, "POST", "/fault/fail"},           Route{To::Admin, "POST", "/fault/delay"},
    Route{To::Admin, "POST", "/fault/stall"},          Route{To::Admin, "POST", "/fault/end"},
    Route{To::Admin, "POST", "/fault/malformed"},      Route{To::Admin, "POST", "/fault/long-line"},
    Route{To::Admin, "POST", "/fault/event"},          Route{To::Admin, "POST", "/fault/drop"},
    Route{To::Admin, "POST", "/fault/tunnel-fail"},    Route{To::Admin, "POST", "/fault/probe"},
    Route{To::Admin, "POST", "/fault/refuse"},         Route{To::Admin, "POST", "/fault/allow"},
    Route{To::Admin, "POST", "/fault/update"},         Route{To::Admin, "POST", "/fault/crash"},
    Route{To::Admin, "POST", "/fault/restart"},        Route{To::Admin, "POST", "/fault/clear"},
    Route{To::Admin, "POST", "/login/approve"},        Route{To::Admin, "POST", "/login/deny"},
    Route{To::Admin, "POST", "/login/fail"},           Route{To::Admin, "POST", "/fault/nowhere"},
    Route{To::Page, "GET", "/device"},                 Route{To::Page, "POST", "/device/approve"},
    Route{To::Page, "POST", "/device/deny"},
};

// The simulator's files, in a private directory of its own for the whole run (memory-backed where there
// is one: every request that changes the state saves it).
struct Files {
    Files() {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/korvane-simfuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        paths.configFile = dir + "/config.json";
        paths.stateDir = dir + "/state";
        // No log directory: the log would only grow.
        store.emplace(paths);
        if (store->EnsureDirs()) std::abort();
        auto doc = store->LoadConfig(true);
        if (!doc) std::abort();
        config = *doc;
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
    Paths paths;
    std::optional<Store> store;
    ipc::Config config;
};

Files& files() {
    static Files f;
    return f;
}

Options options() {
    Options o;
    o.seed = 1;
    o.seeded = true;
    // Every wait a request makes is immediate; the service's own timers (traffic, expiry) never come due.
    o.connectDelay = o.disconnectDelay = o.reconnectDelay = o.probeDelay = o.downloadDelay = Duration(0);
    o.restartDowntime = o.replyDelay = Duration(0);
    o.statsInterval = o.keepAlive = o.loginTTL = std::chrono::hours(1);
    return o;
}

// Runs one request to its reply; aborts when it can never finish.
Reply serve(asio::io_context& io, Sim& sim, To to, Request r) {
    std::optional<Reply> reply;
    auto handler = to == To::Service ? sim.Handle(std::move(r)) : to == To::Admin ? sim.Admin(std::move(r)) : sim.Page(std::move(r));
    asio::co_spawn(io, std::move(handler), [&](std::exception_ptr e, Reply rep) {
        if (e) std::abort();  // the handlers answer every failure with a reply
        reply = std::move(rep);
    });
    while (!reply) {
        if (io.stopped()) io.restart();
        if (io.run_one() == 0) std::abort();
    }
    return *reply;
}

Request request(std::string_view method, std::string_view path, std::string body = {}) {
    Request r;
    r.method = method;
    r.path = path;
    r.contentType = "application/json";
    r.body = std::move(body);
    return r;
}

void checkService(const Reply& reply) {
    if (reply.events) return;  // the event stream
    auto envelope = ipc::DecodeEnvelope(reply.body);
    if (!envelope) std::abort();
    const bool ok = reply.status / 100 == 2;
    if (envelope->Success != ok) std::abort();
    if (!ok && (!envelope->Error || envelope->Error->Code.empty())) std::abort();
}

void checkAdmin(const Reply& reply) {
    auto j = ipc::ParseJSON(reply.body);
    if (!j || !j->is_object() || !j->contains("ok") || !(*j)["ok"].is_boolean()) std::abort();
    if ((*j)["ok"].get<bool>() != (reply.status == 200)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Files& f = files();
    const int setup = data[0] % 4;
    const Route& route = kRoutes[data[1] % kRoutes.size()];
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);

    asio::io_context io;
    Persisted persisted;
    if (setup >= 1) persisted.account = ipc::Account{"acc_1", "a@example.com", "A", false};
    Sim sim(io, options(), *f.store, f.config, persisted, "token");
    if (setup == 2) checkService(serve(io, sim, To::Service, request("POST", "/v1/auth/login", "{}")));
    if (setup == 3) checkService(serve(io, sim, To::Service, request("POST", "/v1/vpn/connect", "{}")));

    Reply reply = serve(io, sim, route.to, request(route.method, route.path, std::move(body)));
    if (reply.status < 100 || reply.status > 599) std::abort();
    if (route.to == To::Service) checkService(reply);
    if (route.to == To::Admin) checkAdmin(reply);
    return 0;
}
