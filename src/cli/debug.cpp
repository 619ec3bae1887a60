#include "base/gofmt.h"
#include "base/ascii.h"
#include "base/time.h"
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "cli/status.h"
#include "cli/ui/format.h"
#include "cli/ui/spinner.h"
#include "country/country.h"
#include "discover/discover.h"
#include "paths/layout.h"
#include "platform/texts.h"
#include "version/version.h"

#include <set>

namespace korvane::cli {

using ui::Symbol;

namespace {

std::string yesNo(bool b) { return b ? "yes" : "no"; }

base::Error debug(const base::Context& ctx, const Env& e) {
    const ui::Printer& p = e.out;
    p.Section("kvctl");
    p.Field("version", version::Version);
    p.Field("platform", platform::Platform());
    p.Field("build", platform::Build());
    p.Field("privileged", yesNo(paths::Privileged()));
    p.Blank();

    p.Section("endpoints");
    for (const paths::Layout& l : paths::Candidates()) {
        // Nothing is connected to in a directory another user controls.
        std::string_view state = discover::Vet(l)                          ? "(unsafe directory)"
                                 : discover::Reachable(ctx, l.Endpoint) ? "(answering)"
                                                                          : "(no answer)";
        p.Field(l.Source, l.Endpoint + "  " + p.Dim(state));
    }
    p.Blank();

    paths::Layout d = paths::Default();
    p.Section("layout (" + d.Source + ")");
    p.Field("config", d.ConfigFile);
    p.Field("state", d.StateDir);
    p.Field("logs", d.LogDir);
    p.Field("runtime", d.RuntimeDir);
    p.Blank();

    auto client = e.client(ctx);
    if (!client) {
        p.Section("daemon");
        p.Field("state", "unreachable");
        p.Field("error", client.error().Text());
        return {};
    }
    auto [rctx, cancel] = withTimeout(ctx, e.timeout);
    base::CancelOnExit guard(cancel);
    auto st = client->Status(rctx);
    if (!st) {
        if (ctx.Done()) return ctx.Err();
        p.Section("daemon");
        p.Field("state", "not answering");
        p.Field("error", st.error().Text());
        return {};
    }
    if (e.json) {
        e.out.Writer().Flush();
        printJSON(e.out.Writer(), *st);
        return {};
    }
    p.Section("daemon");
    p.Field("version", st->Version);
    p.Field("engine", st->Engine);
    p.Field("state", st->State);
    p.Field("country", st->Country);
    p.Field("node", st->ServerAddress);
    p.Field("session", st->SessionID);
    p.Field("uptime", ui::Duration(st->Uptime));
    p.Field("last error", st->LastError);
    if (const auto& u = st->Update) {
        p.Blank();
        p.Section("updates");
        p.Field("status", u->Status);
        p.Field("installed", u->Current);
        p.Field("latest", u->Latest);
        if (!u->CheckedAt.IsZero()) {
            p.Field("checked", base::FormatRFC3339(u->CheckedAt.In(base::LocalOffset(u->CheckedAt))));
        }
        p.Field("needs restart", yesNo(u->RestartPending));
        p.Field("error", u->Error);
    }
    return {};
}

std::string probeDestination(std::string_view country) {
    return country.empty() ? "" : " " + country::Name(base::AsciiUpper(country));
}

base::Error probe(const base::Context& ctx, const Env& e, const Args& args, bool fastest) {
    auto client = e.client(ctx);
    if (!client) return client.error();
    std::string country = args.empty() ? "" : args[0];
    const ui::Printer& p = e.out;
    p.Blank();
    auto spinner = p.Spinner("Testing" + probeDestination(country));
    auto [rctx, cancel] = base::WithTimeout(ctx, std::chrono::seconds(60));
    base::CancelOnExit guard(cancel);
    auto r = client->Probe(rctx, ipc::ProbeRequest{country, fastest});
    spinner->Stop();
    if (!r) return r.error();
    if (e.json) {
        printJSON(e.out.Writer(), *r);
        return {};
    }
    if (r->OK) {
        p.Result(Symbol::Ok, "The node carries traffic and resolves names");
    } else if (!r->EgressIP.empty()) {
        p.Result(Symbol::Fail, "Traffic flows but names do not resolve");
    } else {
        p.Result(Symbol::Fail, "The node did not carry traffic");
    }
    p.Field("country", r->Country);
    p.Field("node", r->Node);
    p.Field("egress ip", r->EgressIP);
    p.Field("egress region", r->EgressLocation);
    if (r->LatencyMs > 0) p.Field("round trip", fmt::format("{} ms", r->LatencyMs));
    p.Field("dns", r->DNSOK ? "working" : "failing");
    p.Field("dns error", r->DNSError);
    p.Field("failed at", r->Stage);
    p.Field("error", r->Error);
    p.Blank();
    return {};
}

base::Error watch(const base::Context& ctx, const Env& e, const std::vector<std::string>& types) {
    auto client = e.client(ctx);
    if (!client) return client.error();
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
        e.out.Writer().Flush();
    });
}

}  // namespace

std::string eventLine(const ui::Printer& p, std::string_view type, const base::Time& at, std::string_view data) {
    base::Time local = at.In(base::LocalOffset(at));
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
    return fmt::format("{}  {:<7}", clock, type);
}

Command newDebugCmd(Env& e) {
    Command c{.use = "debug", .shortHelp = "Print diagnostics for a bug report", .hidden = true};
    c.run = [&e](const base::Context& ctx, const Args&) { return debug(ctx, e); };
    auto fastest = std::make_shared<bool>(false);
    Command probeCmd{.use = "probe [COUNTRY]", .shortHelp = "Test a location without connecting", .maxArgs = 1};
    probeCmd.flags = {{"fastest", 0, "let Korvane choose the location", false, fastest.get()}};
    probeCmd.complete = [&e](const base::Context& ctx, const Args&) { return countryCandidates(ctx, e); };
    probeCmd.run = [&e, fastest](const base::Context& ctx, const Args& args) {
        return probe(ctx, e, args, *fastest);
    };
    c.commands.push_back(std::move(probeCmd));
    return c;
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
