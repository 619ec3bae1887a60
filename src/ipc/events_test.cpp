// The event stream against a scripted service.
#include "ipc/client.h"

#include "ipc/errors.h"
#include "ipc/event_lines.h"
#include "ipc/testing/script_server.h"

#include <gtest/gtest.h>

#include <thread>

namespace korvane::ipc {
namespace {

using namespace std::chrono_literals;
using testing::ScriptReply;
using testing::ScriptRequest;
using testing::ScriptServer;

// One delivered event as the test records it; the defaulted equality lets whole vectors of them be
// compared in one EXPECT_EQ.
struct Got {
    std::string type, data;
    bool operator==(const Got&) const = default;
};

// A service whose event stream is written by `stream` after the 200 header (chunked, as it comes).
std::unique_ptr<ScriptServer> streaming(std::function<void(ScriptReply&)> stream) {
    // Any target other than /v1/events gets a plain success envelope, so ordinary requests on the
    // same client succeed. The event route opens a chunked 200, hands the writer to `stream`, and
    // ends the chunks once `stream` returns, so the stream ends cleanly.
    return ScriptServer::Unix([stream](const ScriptRequest& r, ScriptReply& w) {
        if (r.target != "/v1/events") return w.Reply(200, R"({"success":true})");
        w.StartChunked(200, "text/event-stream");
        stream(w);
        w.EndChunks();
    });
}

// Puts `idle` into ClientOptions, which the stall tests read as the idle limit; the stall message
// checked below names that same limit.
Client fastIdle(const ScriptServer& s, std::chrono::milliseconds idle) {
    return NewClient(s.Endpoint(), "", 5s, ClientOptions{idle});
}

// Only well-formed "data: " lines holding a JSON object with a type are delivered. The ": hello"
// comment, the "event:" and "id:" lines, "data:" with no space after the colon, and "{not json}"
// all produce nothing. A CRLF ending, an event split over two chunks, and a final line with no
// newline are still delivered.
TEST(Events, DeliversEventsInOrderAndSkipsTheRest) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk(": hello from the service\n\n");
        w.Chunk("data: {\"type\":\"hello\",\"at\":\"2024-05-01T10:00:00Z\",\"data\":{\"state\":\"disconnected\"}}\r\n");
        w.Chunk("event: status\nid: 1\ndata:{\"type\":\"nospace\"}\n");
        w.Chunk("data: {not json}\n");
        w.Chunk("data: {\"type\":\"stats\",\"data\":{\"rx_bytes\":");  // one event over two pieces
        w.Chunk("1}}\ndata: {\"type\":\"auth\"}\n");
        w.Chunk("data: {\"type\":\"log\",\"data\":{\"level\":\"info\"}}");  // the last line lacks its newline
    });
    std::vector<Got> got;
    base::Time firstAt;
    std::thread::id callbackThread;
    auto err = NewClient(server->Endpoint(), "", 50ms).Events(base::Background(), [&](auto type, auto at, auto data) {
        if (got.empty()) firstAt = at;
        callbackThread = std::this_thread::get_id();
        got.push_back({std::string(type), std::string(data)});
    });
    EXPECT_FALSE(err) << "the service ended the stream while the context was live: " << err.Text();
    // An event with no "data" key, such as "auth", is delivered with empty data. Nested objects
    // arrive as their compact JSON text.
    EXPECT_EQ(got, (std::vector<Got>{{"hello", R"({"state":"disconnected"})"},
                                     {"stats", R"({"rx_bytes":1})"},
                                     {"auth", ""},
                                     {"log", R"({"level":"info"})"}}));
    // The "at" string of the first event is parsed into a base::Time, and this is its Unix second.
    EXPECT_EQ(firstAt.Unix(), 1714557600);
    EXPECT_EQ(callbackThread, std::this_thread::get_id()) << "the callback runs on the reader's thread";
    // The last recorded request is the stream itself: a GET that sends no body, so it has no
    // Content-Type.
    auto req = server->Requests().back();
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.Header("accept"), "text/event-stream");
    EXPECT_FALSE(req.Has("content-type"));
}

// After one event the service stays connected but silent. The 300ms idle limit ends the read with
// ErrStreamStalled, whose text names the limit, and the event before the silence still counts.
TEST(Events, SilenceEndsTheStreamAsStalled) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk("data: {\"type\":\"hello\"}\n");
        // Holds the connection for up to 10s, so the test finishes quickly only if the client
        // gives up first.
        w.WaitClientGone(10s);
    });
    int events = 0;
    auto err = fastIdle(*server, 300ms).Events(base::Background(), [&](auto, auto, auto) { ++events; });
    EXPECT_TRUE(base::Is(err, ErrStreamStalled)) << err.Text();
    EXPECT_EQ(err.Text(), "event stream stalled: nothing heard from the daemon for 300ms");
    EXPECT_EQ(events, 1);
}

// Comment lines are never delivered, yet each one resets the idle timer. Without that reset, the
// 500ms limit would end the stream long before the status event arrives after about 1000ms.
TEST(Events, CommentsKeepTheStreamAlive) {
    auto server = streaming([](ScriptReply& w) {
        for (int i = 0; i < 10; ++i) {  // 10 × 100 ms: twice the idle limit in all
            w.Chunk(":\n");
            // The writer stops as soon as Sleep reports failure.
            if (!w.Sleep(100ms)) return;
        }
        w.Chunk("data: {\"type\":\"status\"}\n");
    });
    int events = 0;
    auto err = fastIdle(*server, 500ms).Events(base::Background(), [&](auto, auto, auto) { ++events; });
    EXPECT_FALSE(err) << err.Text();
    EXPECT_EQ(events, 1);
}

// Time spent inside the callback counts as silence. "b" is sent 50ms after "a", but the 500ms
// callback outlasts the 300ms limit, so "b" is never delivered and the stream ends stalled.
TEST(Events, CallbackThatOutlastsTheIdleLimitStalls) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk("data: {\"type\":\"a\"}\n");
        w.Sleep(50ms);
        w.Chunk("data: {\"type\":\"b\"}\n");
        w.WaitClientGone(10s);
    });
    std::vector<std::string> got;
    auto err = fastIdle(*server, 300ms).Events(base::Background(), [&](auto type, auto, auto) {
        got.emplace_back(type);
        std::this_thread::sleep_for(500ms);
    });
    EXPECT_TRUE(base::Is(err, ErrStreamStalled)) << err.Text();
    EXPECT_EQ(got, std::vector<std::string>{"a"});
}

// All three events arrive in one chunk. Cancelling during the first one stops "b" and "c" even
// though they are already buffered, and the error is exactly base::Canceled.
TEST(Events, CancelFromTheCallbackStopsDelivery) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk("data: {\"type\":\"a\"}\ndata: {\"type\":\"b\"}\ndata: {\"type\":\"c\"}\n");
        w.WaitClientGone(10s);
    });
    base::Context ctx;
    base::CancelFunc cancel;  // not a structured binding: clang 14 cannot capture those
    std::tie(ctx, cancel) = base::WithCancel(base::Background());
    std::vector<std::string> got;
    auto err = NewClient(server->Endpoint(), "", 0s).Events(ctx, [&](auto type, auto, auto) {
        got.emplace_back(type);
        cancel();
    });
    EXPECT_EQ(err, base::Canceled) << err.Text();
    EXPECT_EQ(got, std::vector<std::string>{"a"});
}

// Cancelling from another thread must wake a read that is waiting on a silent connection. The 5s
// bound is far below the service's 10s wait, so the read cannot simply be waiting for the server
// to hang up.
TEST(Events, CancelFromAnotherThreadEndsABlockedStream) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk("data: {\"type\":\"hello\"}\n");
        w.WaitClientGone(10s);
    });
    base::Context ctx;
    base::CancelFunc cancel;
    std::tie(ctx, cancel) = base::WithCancel(base::Background());
    // Atomic because the reader's callback writes it while the canceller thread polls it.
    std::atomic<bool> open{false};
    // A jthread joins when it is destroyed, so the canceller is finished before the locals it
    // captures go away.
    std::jthread canceller([&] {
        while (!open) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);  // the reader is blocked waiting for the next line by now
        cancel();
    });
    auto start = base::SteadyClock::now();
    auto err = NewClient(server->Endpoint(), "", 0s).Events(ctx, [&](auto, auto, auto) { open = true; });
    EXPECT_EQ(err, base::Canceled) << err.Text();
    EXPECT_LT(base::SteadyClock::now() - start, 5s);
}

// The service never writes any event. The context's 100ms timeout ends the stream with exactly
// base::DeadlineExceeded.
TEST(Events, ContextDeadlineEndsTheStream) {
    auto server = streaming([](ScriptReply& w) { w.WaitClientGone(10s); });
    auto [ctx, cancel] = base::WithTimeout(base::Background(), 100ms);
    base::CancelOnExit guard(cancel);
    auto err = NewClient(server->Endpoint(), "", 0s).Events(ctx, [](auto, auto, auto) {});
    EXPECT_EQ(err, base::DeadlineExceeded) << err.Text();
}

// A line over the scanner's limit ends the whole stream with ErrLineTooLong. The event before it
// is delivered, and the event after it never is.
TEST(Events, OverLongLineEndsTheStream) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk("data: {\"type\":\"first\"}\n");
        // The x's alone fill kMaxBuffer, so the "data: " prefix and closing characters push the
        // line past the limit.
        w.Chunk("data: {\"type\":\"" + std::string(LineScanner::kMaxBuffer, 'x') + "\"}\n");
        w.Chunk("data: {\"type\":\"never\"}\n");
    });
    std::vector<std::string> got;
    auto err = NewClient(server->Endpoint(), "", 0s).Events(base::Background(), [&](auto type, auto, auto) {
        got.emplace_back(type);
    });
    EXPECT_TRUE(base::Is(err, ErrLineTooLong)) << err.Text();
    EXPECT_NE(err.Text().find("too long"), std::string::npos);
    EXPECT_EQ(got, std::vector<std::string>{"first"});
}

// This server sends the stream on any target. A connection cut mid-stream must be reported as an
// error, and it must not be reported as a stall or a cancellation.
TEST(Events, BrokenConnectionIsAnError) {
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        w.StartChunked(200, "text/event-stream");
        w.Chunk("data: {\"type\":\"hello\"}\n");
        w.Close();  // gone without the final chunk
    });
    auto err = NewClient(server->Endpoint(), "", 0s).Events(base::Background(), [](auto, auto, auto) {});
    ASSERT_TRUE(err);
    EXPECT_FALSE(base::Is(err, ErrStreamStalled));
    EXPECT_FALSE(base::Is(err, base::Canceled));
}

// For a 401 whose body holds an envelope with an error, the text is that error's "code: message".
// For a body that is not JSON, or an envelope with no error, the text is the generic HTTP status
// message.
TEST(Events, RefusedStream) {
    struct {
        const char* body;
        const char* want;
    } cases[] = {
        {R"({"success":false,"error":{"code":"unauthorized","message":"no token"}})", "unauthorized: no token"},
        {"<html>nope</html>", "event stream failed with HTTP 401"},
        {R"({"success":false})", "event stream failed with HTTP 401"},
    };
    for (auto& c : cases) {
        auto server = ScriptServer::Unix([&](const ScriptRequest&, ScriptReply& w) { w.Reply(401, c.body); });
        auto err = NewClient(server->Endpoint(), "", 0s).Events(base::Background(), [](auto, auto, auto) {});
        EXPECT_EQ(err.Text(), c.want);
    }
}

// The server never sends headers at all. Running out of the idle limit before the reply arrives is
// reported as DeadlineExceeded, not as a stalled stream.
TEST(Events, NoReplyWithinTheIdleLimit) {
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) { w.WaitClientGone(10s); });
    auto err = fastIdle(*server, 100ms).Events(base::Background(), [](auto, auto, auto) {});
    EXPECT_TRUE(base::Is(err, base::DeadlineExceeded)) << err.Text();
    EXPECT_FALSE(base::Is(err, ErrStreamStalled));
}

// One client serves an open stream on a second thread while the main thread makes ordinary
// requests.
TEST(Events, RunsAlongsideRequestsOnOneClient) {
    auto server = streaming([](ScriptReply& w) {
        w.Chunk("data: {\"type\":\"hello\"}\n");
        w.WaitClientGone(10s);
    });
    auto c = NewClient(server->Endpoint(), "", 5s);
    auto [ctx, cancel] = base::WithCancel(base::Background());
    std::atomic<bool> opened{false};
    // The init-capture copies the context into the reader thread.
    std::jthread reader([&, ctx = ctx] {
        auto err = c.Events(ctx, [&](auto, auto, auto) { opened = true; });
        EXPECT_EQ(err, base::Canceled);
    });
    while (!opened) std::this_thread::sleep_for(1ms);
    // Each Logout hits a non-stream target, so the streaming server answers it with the success
    // envelope.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(c.Logout(base::Background()));
    cancel();
    // Joining first makes sure the reader's Events call has returned before the connections are
    // counted.
    reader.join();
    // Two connections for four requests shows that the three Logouts reused one connection and did
    // not open the stream's.
    EXPECT_EQ(server->Connections(), 2) << "the stream holds one connection, the requests share another";
}

}  // namespace
}  // namespace korvane::ipc
