// One status request over a kept-alive Unix-domain socket, and event-stream lines parsed per second.
#include "ipc/client.h"
#include "ipc/event_lines.h"
#include "ipc/testing/script_server.h"

#include <benchmark/benchmark.h>

namespace {

using namespace korvane;
using namespace std::chrono_literals;

// One status object, reused as the data of each reply and as the payload of every even event; its
// size sets the bytes per request and per event.
constexpr std::string_view kStatus =
    R"({"state":"connected","country":"DE","country_name":"Germany","server_address":"de-fra-3.example.net",)"
    R"("session_id":"7f9c2ba4","connected_at":"2024-05-01T10:00:00Z","stats":{"rx_bytes":123456789,)"
    R"("tx_bytes":23456789,"uptime_seconds":3600,"rx_bytes_per_sec":250000,"tx_bytes_per_sec":42000},)"
    R"("authenticated":true,"account":{"id":"acc-1","email":"user@example.com"},"engine":"simulated",)"
    R"("version":"1.4.0","daemon_uptime_seconds":86400})";

void StatusKeptAlive(benchmark::State& state) {
    // The doubled braces are fmt escapes for literal braces, and {} takes kStatus, so the reply is
    // the success envelope wrapped around the status.
    const std::string reply = fmt::format(R"({{"success":true,"data":{}}})", kStatus);
    auto server = ipc::testing::ScriptServer::Unix(
        [&](const ipc::testing::ScriptRequest&, ipc::testing::ScriptReply& w) { w.Reply(200, reply); });
    // One client serves every iteration, so its requests can reuse a single connection.
    auto client = ipc::NewClient(server->Endpoint(), "", 5s);
    auto ctx = base::Background();
    for (auto _ : state) {
        auto status = client.Status(ctx);
        // A failed request marks the benchmark as errored, with the error's text.
        if (!status) state.SkipWithError(status.error().Text().c_str());
        benchmark::DoNotOptimize(status);
    }
    // This counts the connections the server accepted over the whole run; it stays far below the
    // iteration count when requests reuse the connection.
    state.counters["connections"] = server->Connections();
}
// Wall time is measured, because each round trip waits on the server rather than spending CPU in
// this thread.
BENCHMARK(StatusKeptAlive)->UseRealTime();

// A body of status and stats events with the comments and blank lines a service sends between them.
std::string eventBody(int events) {
    std::string body;
    for (int i = 0; i < events; ++i) {
        // Even events are status events whose seconds field is i % 60, zero-padded, so i = 62
        // gives "02"; odd events are short stats events.
        if (i % 2 == 0) {
            body += fmt::format("data: {{\"type\":\"status\",\"at\":\"2024-05-01T10:00:{:02}Z\",\"data\":{}}}\n\n",
                                i % 60, kStatus);
        } else {
            body += "data: {\"type\":\"stats\",\"at\":\"2024-05-01T10:00:00.250+02:00\",\"data\":{\"rx_bytes\":1,"
                    "\"tx_bytes\":2,\"uptime_seconds\":3,\"rx_bytes_per_sec\":4,\"tx_bytes_per_sec\":5}}\n\n";
        }
        // A ":" comment line follows events 0, 10, 20, and so on, which is 100 lines for 1000
        // events; none of them may count as an event.
        if (i % 10 == 0) body += ":\n";
    }
    return body;
}

void EventLines(benchmark::State& state) {
    const int events = 1000;
    const std::string body = eventBody(events);
    for (auto _ : state) {
        // A fresh scanner each iteration, so nothing buffered in one run carries over to the next.
        ipc::LineScanner lines;
        int delivered = 0;
        // Events that straddle a 64 KiB boundary are split across two Feed calls.
        for (size_t at = 0; at < body.size(); at += 64 * 1024) {  // pieces the size of one read
            lines.Feed(std::string_view(body).substr(at, 64 * 1024));
            while (true) {
                auto line = lines.Next();
                // Draining this piece stops when Next yields nothing or an empty value.
                if (!line || !*line) break;
                // Only lines that parse as events are counted, so delivered equals events only if
                // none was lost or counted twice.
                if (auto ev = ipc::ParseEventLine(**line)) ++delivered;
            }
        }
        if (delivered != events) state.SkipWithError("lost events");
    }
    // The per-second figures are derived from iterations × 1000 events and iterations × body
    // length.
    state.SetItemsProcessed(state.iterations() * events);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(EventLines);

}  // namespace

BENCHMARK_MAIN();
