/*
 * Implements the hidden debug command and its probe subcommand. debug prints sections in a fixed
 * order: the client's own build, each candidate endpoint and whether it answers, the default
 * layout's paths, then the daemon's status and update state. When the daemon cannot be reached or
 * does not answer, that is printed as the daemon section and the command still succeeds. probe
 * asks the service to test a location without connecting, under its own 60-second limit, and
 * reports the stage at which the test failed.
 */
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

    auto call = e.call(ctx);
    // An unreachable daemon is reported as fields rather than returned, so the sections above
    // still make a full report.
    if (!call) {
        p.Section("daemon");
        p.Field("state", "unreachable");
        p.Field("error", call.error().Text());
        return {};
    }
    auto st = call->client.Status(call->ctx);
    if (!st) {
        // If the command's own context has ended, as on an interrupt, its error is returned
        // instead of a "not answering" section.
        if (ctx.Done()) return ctx.Err();
        p.Section("daemon");
        p.Field("state", "not answering");
        p.Field("error", st.error().Text());
        return {};
    }
    if (e.json) {
        // With --json only the daemon status comes out as JSON, after the text sections; the
        // writer is flushed first so the text already written comes before it.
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
        // A zero check time is left out; any other is shown as RFC 3339 in the local offset that
        // applied at that instant.
        if (!u->CheckedAt.IsZero()) {
            p.Field("checked", base::FormatRFC3339(u->CheckedAt.In(base::LocalOffset(u->CheckedAt))));
        }
        p.Field("needs restart", yesNo(u->RestartPending));
        p.Field("error", u->Error);
    }
    return {};
}

std::string probeDestination(std::string_view country) {
    // The code is upper-cased here because probe sends the argument as typed: "sg" is looked up as
    // "SG".
    return country.empty() ? "" : " " + country::Name(base::AsciiUpper(country));
}

base::Error probe(const base::Context& ctx, const Env& e, const Args& args, bool fastest) {
    // probe takes a bare client rather than a Call; its request runs under the 60-second child of
    // ctx made below.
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
    // OK means traffic and name resolution both worked; an egress IP without OK means traffic
    // flowed but DNS failed; no egress IP means no traffic got through.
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
    // A latency of zero or less is left out.
    if (r->LatencyMs > 0) p.Field("round trip", fmt::format("{} ms", r->LatencyMs));
    p.Field("dns", r->DNSOK ? "working" : "failing");
    p.Field("dns error", r->DNSError);
    p.Field("failed at", r->Stage);
    p.Field("error", r->Error);
    p.Blank();
    return {};
}

}  // namespace

Command newDebugCmd(Env& e) {
    Command c{.use = "debug", .shortHelp = "Print diagnostics for a bug report", .hidden = true};
    c.run = [&e](const base::Context& ctx, const Args&) { return debug(ctx, e); };
    // As with connect, the flag's bool is shared with the run lambda so it stays valid after this
    // function returns.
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

}  // namespace korvane::cli
