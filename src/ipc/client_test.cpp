// The client against a scripted service on real sockets.
#include "ipc/client.h"

#include "ipc/errors.h"
#include "ipc/testing/script_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane::ipc {
namespace {

using namespace std::chrono_literals;
using testing::ScriptReply;
using testing::ScriptRequest;
using testing::ScriptServer;

// The status data for okStatus and the other status scripts; tests expect State "connected" and
// RxBytes 5 from it.
constexpr auto kStatusData = R"({"state":"connected","country":"DE","stats":{"rx_bytes":5}})";

// A service answering every request with the same status envelope.
testing::Script okStatus() {
    // The request is ignored, so every route, including the events stream, gets this same reply.
    return [](const ScriptRequest&, ScriptReply& w) {
        // The doubled braces are fmt escapes for literal braces; only the middle pair takes
        // kStatusData.
        w.Reply(200, fmt::format(R"({{"success":true,"data":{}}})", kStatusData));
    };
}

// Each typed call must send one fixed method, route and JSON body. The service answers every call
// with a bare success envelope that has no data.
TEST(Client, TypedCallsSendTheirRoutes) {
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        w.Reply(200, R"({"success":true})");
    });
    // The Unix endpoint is used with an empty token, so the token header must be absent on every
    // request below.
    auto c = NewClient(server->Endpoint(), "", 5s);
    auto ctx = base::Background();
    struct {
        std::function<base::Error()> call;
        const char* method;
        const char* path;
        // Login's "{}" is a real empty-object body and must not be confused with nullptr, which
        // means neither a body nor a Content-Type.
        const char* body;  // nullptr: no body
    } cases[] = {
        {[&] { return c.Status(ctx).err(); }, "GET", "/v1/status", nullptr},
        {[&] { return c.Locations(ctx).err(); }, "GET", "/v1/locations", nullptr},
        {[&] { return c.Connect(ctx, {"DE", false}).err(); }, "POST", "/v1/vpn/connect", R"({"country":"DE"})"},
        {[&] { return c.Disconnect(ctx).err(); }, "POST", "/v1/vpn/disconnect", nullptr},
        {[&] { return c.Config(ctx).err(); }, "GET", "/v1/config", nullptr},
        {[&] { return c.SetConfig(ctx, ConfigPatch("vpn", "auto_reconnect", true)).err(); }, "PATCH", "/v1/config",
         R"({"vpn":{"auto_reconnect":true}})"},
        {[&] { return c.Login(ctx).err(); }, "POST", "/v1/auth/login", "{}"},
        {[&] { return c.LoginState(ctx).err(); }, "GET", "/v1/auth/login", nullptr},
        {[&] { return c.CancelLogin(ctx); }, "DELETE", "/v1/auth/login", nullptr},
        {[&] { return c.Logout(ctx); }, "POST", "/v1/auth/logout", nullptr},
        {[&] { return c.CheckUpdate(ctx).err(); }, "POST", "/v1/update/check", nullptr},
        {[&] { return c.ApplyUpdate(ctx, {true, false}).err(); }, "POST", "/v1/update/apply", R"({"force":true})"},
        {[&] { return c.Probe(ctx, {"", true}).err(); }, "POST", "/v1/debug/probe", R"({"fastest":true})"},
    };
    // The cases run in order on one client, so each one checks the request it has just caused.
    for (auto& tc : cases) {
        ASSERT_FALSE(tc.call()) << tc.path;
        // The last request recorded is this call's own, because the calls run one after another.
        auto req = server->Requests().back();
        EXPECT_EQ(req.method, tc.method) << tc.path;
        EXPECT_EQ(req.target, tc.path);
        // A null body is compared as the empty string.
        EXPECT_EQ(req.body, tc.body ? tc.body : "") << tc.path;
        // Content-Type goes only with a body; nothing asks for compression; the Host is the placeholder.
        EXPECT_EQ(req.Header("content-type"), tc.body ? "application/json" : "") << tc.path;
        EXPECT_FALSE(req.Has("accept-encoding"));
        EXPECT_FALSE(req.Has("x-korvane-token"));
        // Over a Unix socket the Host header is the fixed name korvaned; the TCP test below
        // expects the address instead.
        EXPECT_EQ(req.Header("host"), "korvaned");
    }
    // All thirteen calls must reuse one connection, which shows the client keeps it open between
    // requests.
    EXPECT_EQ(server->Connections(), 1) << "sequential requests share one kept-alive connection";
}

TEST(Client, DecodesReplies) {
    // The script routes by target: locations and config get their own data, and every other target
    // gets the status envelope.
    auto server = ScriptServer::Unix([](const ScriptRequest& r, ScriptReply& w) {
        if (r.target == "/v1/locations") {
            // The second location has no name; only its country code is read.
            w.Reply(200, R"({"success":true,"data":[{"country_code":"DE","name":"Germany"},{"country_code":"FR"}]})");
        } else if (r.target == "/v1/config") {
            // The config carries an unknown key "x" and a section "other" that the client must
            // pass through unchanged.
            w.Reply(200, R"({"success":true,"data":{"vpn":{"country":"SE","x":[1]},"other":{"k":1}}})");
        } else {
            w.Reply(200, fmt::format(R"({{"success":true,"data":{}}})", kStatusData));
        }
    });
    auto c = NewClient(server->Endpoint(), "", 5s);
    auto status = c.Status(base::Background());
    ASSERT_TRUE(status) << status.error().Text();
    EXPECT_EQ(status->State, "connected");
    EXPECT_EQ(status->Stats.RxBytes, 5);
    auto locations = c.Locations(base::Background());
    ASSERT_TRUE(locations);
    ASSERT_EQ(locations->size(), 2u);
    EXPECT_EQ((*locations)[1].CountryCode, "FR");
    auto config = c.Config(base::Background());
    ASSERT_TRUE(config);
    // The dump is compared byte for byte, so unknown sections and keys must keep their values and
    // order.
    EXPECT_EQ(DumpJSON(*config), R"({"vpn":{"country":"SE","x":[1]},"other":{"k":1}})") << "kept as it came";
}

// How each kind of reply turns into a result: the envelope decides, never the status.
TEST(Client, EnvelopeDecidesTheOutcome) {
    // Each case scripts one reply to a Status call. An empty wantErr means success, and wantState
    // is then the expected State.
    struct {
        const char* name;
        std::function<void(ScriptReply&)> reply;
        const char* wantErr;  // "" for success
        const char* wantState;
    } cases[] = {
        {"html error page", [](ScriptReply& w) { w.Reply(502, "<html>bad gateway</html>", "text/html"); },
         "decode response (HTTP 502): ", ""},
        {"failure without error", [](ScriptReply& w) { w.Reply(409, R"({"success":false})"); },
         "request failed with HTTP 409", ""},
        {"service error on 200", [](ScriptReply& w) {
             // A 200 status does not make a reply succeed; the failed envelope's error text reads
             // "code: message".
             w.Reply(200, R"({"success":false,"error":{"code":"conflict","message":"busy"}})");
         }, "conflict: busy", ""},
        {"success on 500", [](ScriptReply& w) { w.Reply(500, R"({"success":true,"data":{"state":"error"}})"); }, "",
         "error"},
        {"success without data", [](ScriptReply& w) { w.Reply(200, R"({"success":true})"); }, "", ""},
        {"success with data null", [](ScriptReply& w) { w.Reply(200, R"({"success":true,"data":null})"); }, "", ""},
        {"bytes after the envelope", [](ScriptReply& w) { w.Reply(200, R"({"success":true,"data":{"state":"x"}} trailing)"); },
         "", "x"},
        {"chunked body", [](ScriptReply& w) {
             w.StartChunked(200);
             w.Chunk(R"({"success":true,"da)");
             w.Chunk(R"(ta":{"state":"connecting"}})");
             w.EndChunks();
         }, "", "connecting"},
        {"data of the wrong shape", [](ScriptReply& w) { w.Reply(200, R"({"success":true,"data":{"state":7}})"); },
         "cannot read number", ""},
        {"data that is no record", [](ScriptReply& w) { w.Reply(200, R"({"success":true,"data":[1]})"); },
         "cannot read array", ""},
        {"envelope of the wrong shape", [](ScriptReply& w) { w.Reply(200, R"({"success":"yes","data":{}})"); },
         "decode response (HTTP 200): cannot read string", ""},
        // A hostile service may send a body of any size: a client reads a few MiB at most.
        {"announced body over the limit", [](ScriptReply& w) {
             // The header announces about 1.8 GB but only 1 MiB follows, which is under the limit.
             // The error must therefore come from the announced length and not from bytes read.
             w.Send("HTTP/1.1 200 OK\r\nContent-Length: 1800000000\r\n\r\n{\"success\":true,\"data\":\"");
             w.Send(std::string(1 << 20, 'x'));
         }, "reply too large (over 4 MiB)", ""},
        {"chunked body over the limit", [](ScriptReply& w) {
             w.StartChunked(200);
             w.Chunk(R"({"success":true,"data":{"state":")");
             // 80 chunks of 64 KiB come to 5 MiB with no length announced, so the limit has to
             // count bytes as the chunks arrive.
             for (int i = 0; i < 80; ++i) w.Chunk(std::string(64 << 10, 'x'));
             w.Chunk(R"("}})");
             w.EndChunks();
         }, "reply too large (over 4 MiB)", ""},
        {"body cut short", [](ScriptReply& w) {
             // The header announces 100 bytes but only 11 are sent before the close.
             w.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"success\":");
             w.Close();
         }, "decode response (HTTP 200): connection closed in the middle of the reply", ""},
    };
    for (auto& tc : cases) {
        // Each case gets a fresh server, so no kept connection carries over; the script uses tc by
        // reference while the server lives.
        auto server = ScriptServer::Unix([&](const ScriptRequest&, ScriptReply& w) { tc.reply(w); });
        auto status = NewClient(server->Endpoint(), "", 5s).Status(base::Background());
        if (*tc.wantErr == 0) {
            ASSERT_TRUE(status) << tc.name << ": " << status.error().Text();
            EXPECT_EQ(status->State, tc.wantState) << tc.name;
            continue;
        }
        ASSERT_FALSE(status) << tc.name;
        // Errors are matched as substrings, so wantErr may be just the start of a longer parser
        // message.
        EXPECT_NE(status.error().Text().find(tc.wantErr), std::string::npos) << tc.name << ": " << status.error().Text();
        // The service was reached in every case, so none of these may count as unreachable.
        EXPECT_FALSE(base::Is(status.error(), ErrUnreachable)) << tc.name;
        // ErrReplyTooLarge must be set for exactly the two size cases, which are picked out by
        // their text prefix.
        EXPECT_EQ(base::Is(status.error(), ErrReplyTooLarge), std::string_view(tc.wantErr).starts_with("reply too large"))
            << tc.name;
    }
}

// A failed envelope must come back as an ipc Error whose Code can be read, not only as text.
TEST(Client, ServiceErrorIsFoundByCode) {
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        w.Reply(400, R"({"success":false,"error":{"code":"not_signed_in","message":"sign in first"}})");
    });
    // Logout returns a bare error rather than a result, so an empty error means success.
    auto err = NewClient(server->Endpoint(), "", 5s).Logout(base::Background());
    auto* e = base::As<Error>(err);
    ASSERT_NE(e, nullptr) << err.Text();
    EXPECT_EQ(e->Code, "not_signed_in");
    EXPECT_EQ(err.Text(), "not_signed_in: sign in first");
}

// A token given to the client is sent as x-korvane-token on both a plain call and the events
// stream.
TEST(Client, TokenGoesWithEveryRequestOverTCP) {
    auto server = ScriptServer::TCP(okStatus());
    auto c = NewClient(server->Endpoint(), "s3cret", 5s);
    ASSERT_TRUE(c.Status(base::Background()));
    // An empty error is expected when the stream ends; the callback ignores its three arguments.
    ASSERT_FALSE(c.Events(base::Background(), [](auto, auto, auto) {}));  // the script ends the stream at once
    for (auto& req : server->Requests()) {
        EXPECT_EQ(req.Header("x-korvane-token"), "s3cret") << req.target;
        // Over TCP the Host header names the endpoint's address, unlike korvaned over a Unix
        // socket.
        EXPECT_EQ(req.Header("host"), server->Endpoint().addr) << "tcp names its address";
    }
    // Exactly the Status and Events requests arrived, so the header checks covered both kinds of
    // call.
    EXPECT_EQ(server->Requests().size(), 2u);
}

TEST(Client, UnreachableEndpoints) {
    // The server exists only to take a free port; destroying it leaves that port refusing
    // connections.
    auto gone = ScriptServer::TCP(okStatus());
    Endpoint closedPort = gone->Endpoint();
    gone.reset();  // nothing listens on that port any more
    // The three endpoints are a Unix path that does not exist, the port closed just now, and port
    // 1 on localhost.
    Endpoint endpoints[] = {{"unix", "/nonexistent/korvaned.sock"}, closedPort, {"tcp", "localhost:1"}};
    for (auto& ep : endpoints) {
        auto c = NewClient(ep, "", 5s);
        auto status = c.Status(base::Background());
        ASSERT_FALSE(status) << ep.String();
        EXPECT_TRUE(base::Is(status.error(), ErrUnreachable)) << status.error().Text();
        // Every dial failure gives the same text naming the endpoint, both for plain calls and for
        // Events.
        EXPECT_EQ(status.error().Text(), "korvaned is not reachable at " + ep.String());
        auto events = c.Events(base::Background(), [](auto, auto, auto) {});
        EXPECT_EQ(events.Text(), "korvaned is not reachable at " + ep.String());
    }
}

TEST(Client, TransportRefusals) {
    auto ctx = base::Background();
    // Schemes the client cannot dial fail with their own text and do not count as an unreachable
    // service.
    auto pipe = NewClient({"npipe", "korvaned"}, "", 5s).Status(ctx);
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error().Text(), "named pipes are not supported on this platform; use unix:");
    EXPECT_FALSE(base::Is(pipe.error(), ErrUnreachable));
    auto other = NewClient({"ftp", "x"}, "", 5s).Status(ctx);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().Text(), R"(unsupported endpoint scheme "ftp")");
}

TEST(Client, ClientTimeOutEndsASlowReply) {
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        if (w.Sleep(10s)) w.Reply(200, R"({"success":true})");
    });
    // A 100ms client time-out ends the call long before the 10s sleep is over.
    auto c = NewClient(server->Endpoint(), "", 100ms);
    auto status = c.Status(base::Background());
    ASSERT_FALSE(status);
    EXPECT_TRUE(base::Is(status.error(), base::DeadlineExceeded)) << status.error().Text();
    // A time-out after connecting is a deadline error, not an unreachable one.
    EXPECT_FALSE(base::Is(status.error(), ErrUnreachable)) << "the service was there";
    // The text names the method and URL, with korvaned as the host.
    EXPECT_NE(status.error().Text().find(R"(Get "http://korvaned/v1/status")"), std::string::npos);

    // The context's own deadline ends it the same way, whichever bound comes first.
    auto [ctx, cancel] = base::WithTimeout(base::Background(), 100ms);
    base::CancelOnExit guard(cancel);
    // The client time-out is 0s, so the result here depends only on the context's 100ms deadline.
    auto other = NewClient(server->Endpoint(), "", 0s).Status(ctx);
    ASSERT_FALSE(other);
    EXPECT_TRUE(base::Is(other.error(), base::DeadlineExceeded)) << other.error().Text();
}

TEST(Client, CancelFromAnotherThreadEndsABlockedCall) {
    // The script holds the request open for up to 10s and never replies.
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) { w.WaitClientGone(10s); });
    auto c = NewClient(server->Endpoint(), "", 0s);
    base::Context ctx;
    base::CancelFunc cancel;  // not a structured binding: clang 14 cannot capture those
    std::tie(ctx, cancel) = base::WithCancel(base::Background());
    std::jthread canceller([&] {
        while (server->Requests().empty()) std::this_thread::sleep_for(1ms);
        cancel();
    });
    auto start = base::SteadyClock::now();
    auto status = c.Status(ctx);
    auto took = base::SteadyClock::now() - start;
    ASSERT_FALSE(status);
    EXPECT_TRUE(base::Is(status.error(), base::Canceled)) << status.error().Text();
    // The server would hold the call for up to 10s, so finishing under 5s shows the cancel ended
    // it.
    EXPECT_LT(took, 5s) << "the call waited for the service instead of the cancel";
}

TEST(Client, ConcurrentRequestsEachHoldAConnection) {
    std::mutex mu;
    std::condition_variable cv;
    int inFlight = 0, peak = 0;
    auto server = ScriptServer::Unix([&](const ScriptRequest&, ScriptReply& w) {
        {
            // Each reply waits until two requests have been in flight at once: with one shared connection
            // the second never arrives while the first waits.
            std::unique_lock lock(mu);
            // peak records the most requests seen waiting at once.
            peak = std::max(peak, ++inFlight);
            cv.notify_all();
            // The wait gives up after 5s, so a single shared connection fails the peak check below
            // instead of hanging.
            cv.wait_for(lock, 5s, [&] { return peak >= 2; });
            --inFlight;
        }
        w.Reply(200, fmt::format(R"({{"success":true,"data":{}}})", kStatusData));
    });
    auto c = NewClient(server->Endpoint(), "", 5s);
    std::vector<std::jthread> threads;
    std::atomic<int> ok{0};
    // Four threads each make three calls, twelve in all, on one shared client.
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 3; ++j) ok += c.Status(base::Background()).has_value();
        });
    }
    // Clearing the vector joins the jthreads, so every call has finished before the checks run.
    threads.clear();
    EXPECT_EQ(ok, 12);
    std::lock_guard lock(mu);
    EXPECT_GE(peak, 2) << "requests in flight at once use separate connections";
    // Four threads never need more than four connections at once, and idle ones must be reused.
    EXPECT_LE(server->Connections(), 4) << "connections are reused once idle";
}

TEST(Client, ReplacesKeptConnectionsTheServiceClosed) {
    // A service that closes a connection shortly after each reply, as one with a short idle time-out does.
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        w.Reply(200, R"({"success":true})");
        // The pause lets the client read the whole reply before the close.
        w.Sleep(10ms);
        w.Close();
    });
    auto c = NewClient(server->Endpoint(), "", 5s);
    for (int i = 0; i < 3; ++i) {
        auto err = c.Logout(base::Background());
        ASSERT_FALSE(err) << i << ": " << err.Text();
        // The next call then finds its kept connection closed and must open a new one, giving one
        // connection per call.
        ASSERT_TRUE(server->WaitIdle(5s)) << "the service closes the kept connection";
    }
    EXPECT_EQ(server->Connections(), 3);

    // One that closes at once after replying: a reading request may find the connection closing under it,
    // and is sent again on a fresh one.
    auto abrupt = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        w.Reply(200, R"({"success":true})");
        w.Close();
    });
    auto d = NewClient(abrupt->Endpoint(), "", 5s);
    // Twenty rounds give the close many chances to arrive just as the kept connection is reused.
    for (int i = 0; i < 20; ++i) {
        auto status = d.Status(base::Background());
        ASSERT_TRUE(status) << i << ": " << status.error().Text();
    }
}

// A connection already made to the endpoint (by discovery) carries the first request; one closed meanwhile
// is replaced.
TEST(Client, FirstRequestGoesOverAHandedOverConnection) {
    auto server = ScriptServer::Unix(okStatus());
    // The connection is dialed outside the client, as discovery would, and then handed to
    // NewClient.
    auto open = DialContext(base::Background(), "unix", server->Endpoint().addr);
    ASSERT_TRUE(open) << open.error().Text();
    auto c = NewClient(server->Endpoint(), std::move(*open), "", 5s);
    for (int i = 0; i < 2; ++i) {
        auto status = c.Status(base::Background());
        ASSERT_TRUE(status) << status.error().Text();
    }
    // Both calls travelled over the connection that was handed over; no new one was dialed.
    EXPECT_EQ(server->Connections(), 1);

    auto closed = DialContext(base::Background(), "unix", server->Endpoint().addr);
    ASSERT_TRUE(closed);
    // Closing it before the hand-over means the client has to dial again rather than fail the
    // call.
    closed->Close();
    auto status = NewClient(server->Endpoint(), std::move(*closed), "", 5s).Status(base::Background());
    ASSERT_TRUE(status) << status.error().Text();
    EXPECT_EQ(status->State, "connected");
}

TEST(Client, EndpointAccessor) {
    Endpoint ep{"tcp", "127.0.0.1:1"};
    // Endpoint() gives back the endpoint passed to NewClient.
    EXPECT_EQ(NewClient(ep, "t", 1s).Endpoint(), ep);
}

}  // namespace
}  // namespace korvane::ipc
