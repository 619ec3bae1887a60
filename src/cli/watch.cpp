/*
 * Streams service events to the output until the Events call returns, optionally filtered by type.
 * Each event becomes one JSON object or one text line and is flushed at once. eventLine builds the
 * text line: the local wall-clock time, the type padded to seven columns, and a short summary
 * decoded from the event data.
 */
#include "base/ascii.h"
#include "base/gofmt.h"
#include "base/time.h"
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "cli/status.h"

#include <set>

namespace korvane::cli {

namespace {

base::Error watch(const base::Context& ctx, const Env& e, const std::vector<std::string>& types) {
    auto client = e.client(ctx);
    if (!client) return client.error();
    // Filter entries are trimmed and lower-cased, but event types are compared as they come, so
    // only lower-case types can match. An empty filter passes every event. std::less<> lets the
    // set be searched with the string_view type directly.
    std::set<std::string, std::less<>> filter;
    for (const std::string& t : types) {
        filter.insert(base::AsciiLower(base::TrimSpace(t)));
    }
    return client->Events(ctx, [&](std::string_view type, const base::Time& at, std::string_view data) {
        if (!filter.empty() && !filter.contains(type)) return;
        if (e.json) {
            printJSON(e.out.Writer(), ipc::Event{std::string(type), at, std::string(data)});
        } else {
            e.out.Raw(eventLine(e.out, type, at, data));
        }
        // Flushed after each event, since the stream can run indefinitely and a buffered stdout
        // would otherwise hold lines back.
        e.out.Writer().Flush();
    });
}

}  // namespace

std::string eventLine(const ui::Printer& p, std::string_view type, const base::Time& at, std::string_view data) {
    base::Time local = at.In(base::LocalOffset(at));
    // Unix seconds plus the offset give local seconds. The double modulo keeps the time of day in
    // range for negative values: secs = -1 gives day 86399, printed as 23:59:59.
    int64_t secs = local.Unix() + local.Offset();
    int64_t day = ((secs % 86400) + 86400) % 86400;
    std::string clock = fmt::format("{:02}:{:02}:{:02}", day / 3600, day / 60 % 60, day % 60);
    namespace ev = ipc::event;
    if (type == ev::Log) {
        if (auto l = ipc::Decode<ipc::LogLine>(data)) return fmt::format("{}  log     [{}] {}", clock, l->Level, l->Message);
    } else if (type == ev::Login) {
        if (auto l = ipc::Decode<ipc::LoginState>(data)) return fmt::format("{}  login   {}", clock, l->Status);
    } else if (type == ev::Stats) {
        if (auto s = ipc::Decode<ipc::Stats>(data)) {
            return fmt::format("{}  stats   {}", clock, downUp(p, s->RxBytes, s->TxBytes));
        }
    } else if (type == ev::Error) {
        if (auto x = ipc::Decode<ipc::Error>(data)) return fmt::format("{}  error   {}: {}", clock, x->Code, x->Message);
    } else if (type == ev::Status || type == ev::Auth || type == ev::Hello) {
        if (auto s = ipc::Decode<ipc::Status>(data)) {
            return fmt::format("{}  {:<7} {}", clock, type,
                               p.Join({stateWords(s->State).label, s->CountryName.empty() ? s->Country : s->CountryName}));
        }
    }
    // Unknown types, and data that fails to decode, print only the time and the type.
    return fmt::format("{}  {:<7}", clock, type);
}

Command newWatchCmd(Env& e) {
    auto types = std::make_shared<std::vector<std::string>>();
    Command c{.use = "watch",
              .aliases = {"events"},
              .shortHelp = "Stream live events (diagnostic)",
              .longHelp = "Follows the daemon's event stream until interrupted. This is the same\n"
                          "stream the desktop app consumes.",
              .hidden = true};
    c.flags = {{"type", 0, "only show these event types (status, stats, auth, login, log, error)", false,
                types.get()}};
    c.run = [&e, types](const base::Context& ctx, const Args&) { return watch(ctx, e, *types); };
    return c;
}

}  // namespace korvane::cli
