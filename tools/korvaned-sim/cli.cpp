/*
 * Turns the simulator's command line into Options. ParseServe registers every serve flag with
 * CLI11 and parses them with the last occurrence winning. It then converts the flags that need
 * their own parsers (update mode, auto-approve, seed) and calls ResolvePaths to settle the socket,
 * the admin socket and the TCP address from the layout and --endpoint. Loopback guards --tcp, so a
 * reachable address also needs --tcp-public. Failures come back as an exit code in ParsedServe
 * rather than as exceptions, and HelpText is the footer of the help output.
 */
#include "cli.h"

#include "ipc/endpoint.h"
#include "paths/layout.h"
#include "paths/rules.h"
#include "platform/env.h"
#include "platform/path.h"
#include "unixhttp.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

namespace korvane::sim {

base::Result<Where> ResolvePaths(const std::string& root, const std::string& endpoint, const std::string& admin) {
    // --root is exported as an absolute KORVANE_ROOT before the layout is read, so withOverrides
    // and any later reader of the environment see the same directory.
    if (!root.empty()) {
        platform::Setenv("KORVANE_ROOT", platform::PathText(std::filesystem::absolute(platform::FilePath(root))));
    }
    paths::Layout l = paths::withOverrides(paths::NativeRules(), paths::User(), platform::ProcessEnv());
    const std::string_view localScheme = LocalScheme();
    Where w;
    // Read back from the environment, so it is filled even without --root when KORVANE_ROOT was
    // already set, and empty when neither is.
    w.root = platform::Getenv("KORVANE_ROOT");
    w.paths.configFile = l.ConfigFile;
    w.paths.stateDir = l.StateDir;
    w.paths.logDir = l.LogDir;
    w.paths.runtimeDir = l.RuntimeDir;
    w.paths.socket = l.RuntimeDir + "/korvaned.sock";
    // The layout's endpoint comes first and --endpoint second, so the flag overrides it; either
    // may be empty and is then skipped.
    for (const std::string& text : {l.Endpoint, endpoint}) {
        if (text.empty()) continue;
        auto ep = ipc::ParseEndpoint(text);
        if (!ep) return base::Wrap(ep.error(), "endpoint: {}", ep.error());
        // A unix endpoint replaces the default socket path and a tcp one sets the TCP address; any
        // other scheme is an error.
        if (ep->scheme == localScheme) w.paths.socket = ep->addr;
        else if (ep->scheme == ipc::SchemeTCP) w.tcp = ep->addr;
        else return base::Errorf("endpoint {}: the simulator serves {}: and tcp: endpoints", text, localScheme);
    }
    // Derived after the endpoints are settled, so by default it follows the final socket path:
    // run/korvaned.sock gives run/korvaned.sock.admin.
    w.paths.admin = admin.empty() ? w.paths.socket + ".admin" : admin;
    return w;
}

namespace {

// A duration flag written the Go way ("1.5s", "300ms").
void durationFlag(CLI::App& app, const std::string& name, Duration& target, const std::string& help) {
    // name is captured by value because the parameter is only a reference. target is captured by
    // reference, so it must outlive parsing; here it is a field of ParsedServe's Options.
    app.add_option_function<std::string>(
           name,
           [&target, name](const std::string& text) {
               auto d = ParseDuration(text);
               // Throws a CLI11 validation error, which parse reports like any other bad flag.
               if (!d) throw CLI::ValidationError(name, d.error().Text());
               target = *d;
           },
           help)
        ->type_name("DURATION");
}

}  // namespace

ParsedServe ParseServe(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args = argsIn;
    // "serve" is optional, so "korvaned-sim serve --tcp X" and "korvaned-sim --tcp X" parse alike.
    if (!args.empty() && args.front() == "serve") args.erase(args.begin());

    ParsedServe out;
    Options& o = out.options;
    // These flags land in strings first because each needs its own parser or conversion after
    // CLI11 is done.
    std::string root, endpoint, admin, mode, autoApprove, seed;
    CLI::App app{"korvaned-sim: the development service (simulated tunnel)", "korvaned-sim"};
    app.footer(HelpText());
    app.add_option("--root", root, "directory for config.yaml, state/, logs/ and run/ (or KORVANE_ROOT)")->type_name("DIR");
    app.add_option("--endpoint", endpoint, "unix:PATH to listen on (default: the layout's run/korvaned.sock)")
        ->type_name("ENDPOINT");
    app.add_option("--tcp", o.tcp, "also listen on HOST:PORT, requiring the token in X-Korvane-Token")
        ->type_name("HOST:PORT");
    app.add_flag("--tcp-public", o.tcpPublic, "allow --tcp on an address other computers can reach");
    app.add_option("--admin", admin, "the admin (fault) socket (default: the endpoint's path + \".admin\")")
        ->type_name("PATH");
    app.add_option("--group", o.group, "open the unix socket to this group (mode 0660; default owner only)")
        ->type_name("GROUP");
    app.add_option("--seed", seed, "random seed, for repeatable codes, nodes and traffic")->type_name("N");
    durationFlag(app, "--connect-delay", o.connectDelay, "how long a connection attempt takes (1.8s)");
    durationFlag(app, "--disconnect-delay", o.disconnectDelay, "how long taking the tunnel down takes (400ms)");
    durationFlag(app, "--reconnect-delay", o.reconnectDelay, "wait before each reconnect attempt (3s)");
    durationFlag(app, "--stats-interval", o.statsInterval, "traffic counters are sent this often (1s)");
    durationFlag(app, "--keepalive", o.keepAlive, "a comment line on idle event streams this often (15s)");
    durationFlag(app, "--login-ttl", o.loginTTL, "a sign-in request expires after this long (10m)");
    app.add_option("--auto-approve", autoApprove, "approve a pending sign-in by itself after this long")
        ->type_name("DURATION");
    durationFlag(app, "--probe-delay", o.probeDelay, "how long a location probe takes (1.5s)");
    durationFlag(app, "--download-delay", o.downloadDelay, "how long downloading an update takes (3s)");
    durationFlag(app, "--restart-downtime", o.restartDowntime, "how long the service is away while restarting (1.5s)");
    durationFlag(app, "--reply-delay", o.replyDelay, "added before every control-plane reply (0)");
    app.add_option("--sim-version", o.version, "the version it runs at its first start (v2.3.0)");
    app.add_option("--latest", o.latest, "the newest version update checks find (v2.4.0; equal: up to date)");
    app.add_option("--update-mode", mode, "how installs finish: restart, pending, command, stale or fail (restart)");
    // The "!" prefix makes passing the flag set updateSection to false.
    app.add_flag("!--no-update-section", o.updateSection, "a new configuration has no \"update\" section");
    app.add_flag("--signed-in", o.signedIn, "start with an account signed in");
    app.add_flag("--guest", o.guest, "sign-ins approve a guest (anonymous) account");
    app.add_option("--login-port", o.loginPort, "loopback port of the sign-in page (default: any free one)");
    app.add_flag("-v,--verbose", o.verbose, "log to standard error too");
    // A later flag wins, so recorded or default flags can be followed by overrides.
    for (CLI::Option* opt : app.get_options()) opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    try {
        // CLI11's vector overload of parse consumes arguments from the back, so it expects them in
        // reverse order.
        std::vector<std::string> rev(args.rbegin(), args.rend());
        app.parse(rev);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error and returns its exit code, which is 0 for --help.
        out.exitCode = app.exit(e);
        return out;
    }
    // Prints the reason and returns a copy of out marked with exit code 2.
    auto usage = [&](const std::string& why) {
        std::cerr << "korvaned-sim: " << why << "\n";
        out.exitCode = 2;
        return out;
    };
    if (!mode.empty()) {
        auto m = ParseUpdateMode(mode);
        if (!m) return usage(m.error().Text());
        o.updateMode = *m;
    }
    // Empty means no auto-approval, which is why this flag is kept as a string rather than a
    // duration flag.
    if (!autoApprove.empty()) {
        auto d = ParseDuration(autoApprove);
        if (!d) return usage("--auto-approve: " + d.error().Text());
        o.autoApprove = *d;
    }
    o.seeded = !seed.empty();
    if (o.seeded) {
        char* end = nullptr;
        // Base 10. A suffix such as "12x" leaves end on 'x', and the check below refuses it.
        o.seed = std::strtoull(seed.c_str(), &end, 10);
        if (*end != '\0') return usage("--seed: want a number");
    } else {
        // Unseeded runs draw a fresh seed, so codes, nodes and traffic differ from run to run.
        o.seed = std::random_device{}();
    }
    auto where = ResolvePaths(root, endpoint, admin);
    if (!where) return usage(where.error().Text());
    o.paths = where->paths;
    o.root = where->root;
    // --tcp wins over a tcp: endpoint.
    if (o.tcp.empty()) o.tcp = where->tcp;
    if (!o.tcp.empty() && !Loopback(o.tcp) && !o.tcpPublic) {
        return usage(fmt::format("--tcp {} would accept connections from other computers, with only the access "
                                 "token to keep them out; add --tcp-public to mean it",
                                 o.tcp));
    }
    return out;
}

namespace {

// Whether `host` is an IPv4 address in 127.0.0.0/8, written as four decimal numbers up to 255 without
// leading zeros.
bool loopbackV4(std::string_view host) {
    unsigned first = 0;
    for (int i = 0; i < 4; ++i) {
        auto dot = host.find('.');
        // The first three parts must end in a dot and the fourth must not: "127.1" fails at the
        // second part, and "127.0.0.1.5" fails at the fourth.
        if ((dot != std::string_view::npos) != (i < 3)) return false;
        std::string_view part = host.substr(0, dot);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // An empty part, more than three digits, a leading zero ("01", though "0" alone passes), a
        // non-digit or a value above 255 each reject the address.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') || ec != std::errc() ||
            end != part.data() + part.size() || value > 255) {
            return false;
        }
        if (i == 0) first = value;
        // Drops the part and its dot; after the fourth part the view is emptied.
        host.remove_prefix(i < 3 ? dot + 1 : host.size());
    }
    return first == 127;
}

}  // namespace

bool Loopback(std::string_view hostPort) {
    // Cuts at the last colon, so "[::1]:8080" keeps "[::1]". With no colon, rfind gives npos and
    // the whole text is the host.
    std::string_view host = hostPort.substr(0, hostPort.rfind(':'));
    // Brackets around an IPv6 host are removed, so "[::1]" becomes "::1".
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    // An empty host, as in ":8080", counts as loopback.
    return host.empty() || host == "localhost" || host == "::1" || loopbackV4(host);
}

// Used as the footer of the serve help; the text begins with a newline so it stands apart from the
// option list.
std::string HelpText() {
    return R"(
A development service that speaks the whole control plane and simulates the tunnel, sign-in, locations,
configuration and updates. Its status reports engine "simulated": it never carries traffic.

Commands:
  korvaned-sim [serve] [flags]          run the service in the foreground (Ctrl-C stops it, SIGHUP restarts it)
  korvaned-sim service status           prints "running", "stopped" or "not installed"
  korvaned-sim service start|stop|restart
  korvaned-sim install [--start] [serve flags]   mark installed (recording the flags), optionally start
  korvaned-sim uninstall
  korvaned-sim fault NAME [key=value ...]       drive the admin socket (POST /fault/NAME)
  korvaned-sim admin METHOD PATH [JSON]         any admin request
Setup and admin commands take --root, --endpoint and --admin like the service.

Faults (admin socket, POST /fault/NAME with a JSON object; `fault NAME k=v` builds it):
  fail route="POST /v1/vpn/connect" code=engine_error message=... status=500 count=1 [body=RAW [size=N]]
       [cut=N [crash=true]]             size: repeat RAW to N bytes; cut: break the reply off after N
                                        bytes of its body (crash: the process dies there)
  delay ms=500 [route=/v1/status]       (ms=0 clears)
  stall [on=false]                      event streams go silent (no keep-alive either)
  end [reset=true]                      end every open event stream
  malformed                             send lines a reader must skip, then a valid event
  long-line [bytes=1048577]             one event line longer than a reader accepts
  event type=error data={...}           publish any event
  drop [message=...] [reconnect_failures=N]   the tunnel breaks (reconnects when auto_reconnect is on)
  tunnel-fail [code=...] [message=...] [count=1]   the next attempts end in state "error"
  probe result=ok|dns|handshake|default
  update [latest=v9.9.9] [mode=restart|pending|command|stale|fail]
  refuse / allow                        socket mode 0000 / back (a root client is never refused)
  crash                                 exit at once, leaving the socket file behind
  restart [downtime_ms=N]               exit and come back on the same endpoint
  clear                                 lift every fault
Sign-in: POST /login/approve [guest=true], /login/deny, /login/fail [message=...]; GET /state.
)";
}

}  // namespace korvane::sim
