/*
 * Implements connect, disconnect and locations, and the country completion that connect and debug
 * probe share. connect sends one Connect request; when not printing JSON it runs a second thread
 * on the service's event stream that relabels the spinner with each intermediate state until the
 * request returns. Locations come from the service and are listed by the country table's names.
 * Completion tries the service within kCompletionWait and otherwise offers the whole country
 * table.
 */
#include "cli/commands.h"

#include "base/ascii.h"
#include "cli/complete.h"
#include "cli/jsonout.h"
#include "cli/status.h"
#include "cli/ui/spinner.h"
#include "country/country.h"
#include "country/table.h"

#include <algorithm>
#include <thread>

namespace korvane::cli {

std::string destination(std::string_view country) {
    return country.empty() ? "" : " to " + country::Name(country);
}

namespace {

base::Error connect(const base::Context& ctx, Env& e, const Args& args, bool fastest) {
    auto call = e.call(ctx);
    if (!call) return call.error();
    // The country argument is upper-cased before sending, so "de" goes out as "DE"; with no
    // argument the country is empty.
    ipc::ConnectRequest req{args.empty() ? "" : base::AsciiUpper(args[0]), fastest};
    if (e.json) {
        auto st = call->client.Connect(call->ctx, req);
        if (!st) return st.error();
        printJSON(e.out.Writer(), *st);
        return {};
    }

    e.out.Blank();
    const std::string dest = destination(req.Country);
    auto spinner = e.out.Spinner("Connecting" + dest);
    // Progress comes from the event stream while the request is outstanding; the stream's own end is ignored.
    auto [ectx, cancelEvents] = base::WithCancel(ctx);
    // The thread refers to call, spinner and dest by reference, so it is joined before any of them
    // leaves scope. Its context is cancelled as soon as Connect returns and before the join.
    std::thread events([&, ectx = ectx] {
        (void)call->client.Events(ectx, [&](std::string_view type, const base::Time&, std::string_view data) {
            if (type != ipc::event::Status) return;
            auto st = ipc::Decode<ipc::Status>(data);
            // Events that fail to decode are skipped, and so is Connected, which is reported by
            // the result line once the spinner has stopped.
            if (!st || st->State == ipc::state::Connected) return;
            spinner->Update(std::string(stateWords(st->State).label) + dest);
        });
    });
    auto st = call->client.Connect(call->ctx, req);
    cancelEvents();
    spinner->Stop();
    events.join();
    // A failed Connect is returned only after the spinner is stopped and the thread joined.
    if (!st) return st.error();
    e.out.Result(ui::Symbol::Ok, "Connected");
    printStatus(e.out, &*st);
    return {};
}

// A location without a name of its own takes the country table's name for its code.
std::string locationName(const ipc::Location& l) { return l.Name.empty() ? country::Name(l.CountryCode) : l.Name; }

base::Error locations(const base::Context& ctx, Env& e) {
    auto list = e.request(ctx, [](const ipc::Client& c, const base::Context& r) { return c.Locations(r); });
    if (!list) return list.error();
    if (e.json) {
        printJSON(e.out.Writer(), *list);
        return {};
    }
    e.out.Blank();
    if (list->empty()) {
        e.out.Line("No locations are available.");
        e.out.Blank();
        return {};
    }
    // Sorted by the name the country table gives, whatever name the service sent.
    std::vector<std::pair<std::string, const ipc::Location*>> sorted;
    for (const auto& l : *list) sorted.emplace_back(country::Name(l.CountryCode), &l);
    // stable_sort keeps the service's order among locations whose table names are equal.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, l] : sorted) e.out.Field(l->CountryCode, locationName(*l));
    e.out.Blank();
    return {};
}

}  // namespace

Command newConnectCmd(Env& e) {
    auto fastest = std::make_shared<bool>(false);
    Command c{.use = "connect [COUNTRY]",
              .shortHelp = "Turn the VPN on",
              .longHelp = "Connects, appearing in the country you name \u2014 a two-letter code such as\n"
                          "DE or SG.\n"
                          "\n"
                          "With no country, your saved preference is used. With --fastest,\n"
                          "Korvane chooses for you.",
              .maxArgs = 1};
    // The flag writes into a shared bool that the run lambda also holds, so it stays valid after
    // this function returns and the Command is moved.
    c.flags = {{"fastest", 0, "let Korvane choose the fastest location", false, fastest.get()}};
    c.run = [&e, fastest](const base::Context& ctx, const Args& args) { return connect(ctx, e, args, *fastest); };
    c.complete = [&e](const base::Context& ctx, const Args&) { return countryCandidates(ctx, e); };
    return c;
}

std::vector<Candidate> countryCandidates(const base::Context& ctx, const Env& e) {
    std::vector<Candidate> out;
    {
        // Discovery too is bounded by the wait.
        auto [wait, cancel] = base::WithTimeout(ctx, kCompletionWait);
        base::CancelOnExit done(cancel);
        // Discovery and the Locations call both run under wait, so asking the service costs at
        // most kCompletionWait; an error or an empty list falls through to the table.
        if (auto call = e.call(wait, kCompletionWait)) {
            if (auto list = call->client.Locations(call->ctx); list && !list->empty()) {
                for (const ipc::Location& l : *list) out.push_back({base::AsciiUpper(l.CountryCode), locationName(l)});
                return out;
            }
        }
    }
    // The fallback offers every code in the country table with its table name.
    for (const country::Entry& c : country::kTable) out.push_back({std::string(c.code), std::string(c.name)});
    return out;
}

Command newDisconnectCmd(Env& e) {
    Command c{.use = "disconnect", .shortHelp = "Turn the VPN off"};
    c.run = [&e](const base::Context& ctx, const Args&) {
        // The Disconnect result, or its error, goes to showStatus, which prints it as text or
        // JSON.
        return showStatus(e, e.request(ctx, [](const ipc::Client& c, const base::Context& r) { return c.Disconnect(r); }));
    };
    return c;
}

Command newLocationsCmd(Env& e) {
    Command c{.use = "locations", .aliases = {"countries"}, .shortHelp = "List the countries you can connect to"};
    c.run = [&e](const base::Context& ctx, const Args&) { return locations(ctx, e); };
    return c;
}

}  // namespace korvane::cli
