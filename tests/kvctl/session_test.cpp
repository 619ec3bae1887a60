#include "kvctl/e2e.h"

#include <csignal>
#include <thread>

namespace korvane::kvctltest {
namespace {

TEST(Session, SignInConnectStatusDisconnect) {
    auto sim = StartSim({"--auto-approve", "100ms"});
    ASSERT_TRUE(sim);
    auto login = Kvctl({"login", "--no-browser"}, At(*sim));
    EXPECT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(MaskedLogin(login.out), kApprovedLogin);

    auto locations = Kvctl({"countries"}, At(*sim));
    EXPECT_EQ(locations.status, 0);
    // JSON keeps the service's order; the list is sorted by the country table's names.
    auto raw = sim->Client().Locations(base::Background());
    ASSERT_TRUE(raw);
    auto listed = Kvctl({"locations", "--json"}, At(*sim));
    EXPECT_EQ(listed.out.rfind("[\n  {\n    \"country_code\": \"" + raw->front().CountryCode + "\"", 0), 0u) << listed.out;
    EXPECT_LT(locations.out.find("    GB             "), locations.out.find("    US             "));
    EXPECT_NE(locations.out.find("\n    DE             Germany\n"), std::string::npos) << locations.out;

    auto connect = Kvctl({"connect", "de"}, At(*sim));
    EXPECT_EQ(connect.status, 0) << connect.err;
    EXPECT_EQ(connect.err, "  Connecting to Germany\n");
    EXPECT_EQ(MaskedStatus(connect.out), kConnectedToGermany);

    auto json = Kvctl({"status", "--json"}, At(*sim));
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.rfind("{\n  \"state\": \"connected\",\n  \"country\": \"DE\",\n  \"country_name\": \"Germany\",\n", 0), 0u)
        << json.out;
    EXPECT_NE(json.out.find("\n  \"engine\": \"simulated\",\n"), std::string::npos);

    auto off = Kvctl({"disconnect"}, At(*sim));
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out,
              "\n"
              "  - Disconnected\n"
              "\n"
              "    Account        Alex Doe - alex@example.com\n"
              "    Update         v2.4.0 available \u2014 run: kvctl update\n"
              "\n");
}

TEST(Session, ConnectShowsProgressAndFailures) {
    // A slow connection, so the events below arrive while the request is outstanding.
    auto slow = StartSim({"--signed-in", "--connect-delay", "3s"});
    ASSERT_TRUE(slow);
    // Each different label from the service's status events is one more plain line; "connected" changes nothing.
    Process p({"connect", "de"}, At(*slow));
    ASSERT_TRUE(p.WaitForErr("  Connecting to Germany\n"));
    // The service announces its own "connecting" when it takes the request up, which may come after kvctl
    // printed its first line: wait for it, so the events below follow it on the stream.
    bool connecting = false;
    for (int i = 0; i < 250 && !connecting; ++i) {
        auto st = slow->Client().Status(base::Background());
        connecting = st && st->State == "connecting";
        if (!connecting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(connecting);
    // The event stream opens beside the request: publish until kvctl is listening. A repeated label prints
    // nothing more.
    bool seen = false;
    for (int i = 0; i < 50 && !seen; ++i) {
        ASSERT_TRUE(slow->Fault("event", R"({"type":"status","data":{"state":"reconnecting","country":"DE"}})"));
        seen = p.WaitForErr("  Reconnecting to Germany\n", std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(seen);
    ASSERT_TRUE(slow->Fault("event", R"({"type":"status","data":{"state":"disconnected"}})"));
    ASSERT_TRUE(slow->Fault("event", R"({"type":"status","data":{"state":"connected"}})"));
    auto out = p.Wait();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "  Connecting to Germany\n  Reconnecting to Germany\n  Disconnected to Germany\n");

    // Ctrl-C during the request: status 0 and nothing more.
    Process interrupted({"connect"}, At(*slow));
    ASSERT_TRUE(interrupted.WaitForErr("  Connecting\n"));
    interrupted.Signal(SIGINT);
    auto quiet = interrupted.Wait();
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "\n");
    EXPECT_EQ(quiet.err, "  Connecting\n");

    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);

    ASSERT_TRUE(sim->Fault("tunnel-fail", R"({"code":"engine_error","message":"handshake failed"})"));
    auto failed = Kvctl({"connect", "--fastest"}, At(*sim));
    EXPECT_EQ(failed.status, 1);
    // The service's "error" status may or may not reach the progress line before the reply does.
    EXPECT_EQ(failed.err.rfind("  Connecting\n", 0), 0u);
    const std::string failure =
        "\n  x Couldn't bring the tunnel up.\n  Run `kvctl debug` for the details, or check the logs.\n\n";
    EXPECT_EQ(failed.err.substr(failed.err.size() - std::min(failed.err.size(), failure.size())), failure);

    auto unknown = Kvctl({"connect", "xx", "--json"}, At(*sim));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");

    auto two = Kvctl({"connect", "de", "fr"}, At(*sim));
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, "\n  x Accepts at most 1 arg(s), received 2\n\n");
}

TEST(Session, NoServiceAndRefusedAccess) {
    char tmpl[] = "/tmp/kvctl-none-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    auto none = Kvctl({"status"}, {.env = {{"KORVANE_ROOT", tmpl}}});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "\n  x Korvane isn't running.\n  Start the korvaned service with your service manager.\n\n");
    auto debug = Kvctl({"debug"}, {.env = {{"KORVANE_ROOT", tmpl}}});
    EXPECT_EQ(debug.status, 0);
    EXPECT_NE(debug.out.find("  endpoints\n    override       unix:" + std::string(tmpl) +
                             "/run/korvaned.sock  (no answer)\n"),
              std::string::npos)
        << debug.out;
    EXPECT_NE(debug.out.find("  daemon\n    state          unreachable\n    error          korvaned is not reachable"),
              std::string::npos);
    rmdir(tmpl);

    // An explicit endpoint where nothing listens fails on the first request, the same way.
    auto explicitEndpoint = Kvctl({"status", "--endpoint", std::string("unix:") + tmpl + "/x.sock"});
    EXPECT_EQ(explicitEndpoint.status, 2);
    // A service that refuses this user: as root, run kvctl as nobody (root passes every permission check);
    // otherwise close the socket to everyone.
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    Options refused = At(*sim);
    if (geteuid() == 0) {
        refused.uid = 65534;
    } else {
        ASSERT_TRUE(sim->Fault("refuse"));
    }
    auto denied = Kvctl({"status"}, refused);
    EXPECT_EQ(denied.status, 1);
    EXPECT_EQ(denied.err,
              "\n  x Korvane is running, but you don't have permission to control it.\n"
              "  Run this as root (for example with sudo).\n\n");

    auto bad = Kvctl({"status", "--endpoint", "carrier-pigeon:coop"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "\n  x Unsupported endpoint scheme \"carrier-pigeon\"\n\n");
}

TEST(Session, TerminalColourAndUnicode) {
    auto sim = StartSim({"--signed-in", "--connect-delay", "800ms"});
    ASSERT_TRUE(sim);
    Options term = At(*sim, {.terminal = true});
    term.env["TERM"] = "xterm-256color";
    term.env["LANG"] = "C.UTF-8";

    auto connect = Kvctl({"connect", "DE"}, term);
    EXPECT_EQ(connect.status, 0);
    // The progress line animates in place and is erased before the result.
    EXPECT_NE(connect.out.find("\r\x1b[2K  \u280B Connecting to Germany"), std::string::npos) << connect.out;
    EXPECT_NE(connect.out.find("\r\x1b[2K  \x1b[32m\u2714\x1b[0m Connected\n"), std::string::npos) << connect.out;
    EXPECT_NE(connect.out.find("  \x1b[32m\u25CF\x1b[0m \x1b[1;32mConnected\x1b[0m      Germany\n"), std::string::npos);
    EXPECT_NE(connect.out.find("\x1b[2m\u2193\x1b[0m "), std::string::npos);
    EXPECT_NE(connect.out.find("Alex Doe \u00B7 \x1b[2malex@example.com\x1b[0m"), std::string::npos);

    Options plain = term;
    plain.env["NO_COLOR"] = "1";
    auto status = Kvctl({"status"}, plain);
    EXPECT_EQ(status.out.find('\x1b'), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("  \u25CF Connected      Germany\n"), std::string::npos) << status.out;

    plain.env["CLICOLOR_FORCE"] = "1";
    plain.env["LANG"] = "C";
    status = Kvctl({"status"}, plain);
    EXPECT_NE(status.out.find("  \x1b[32m*\x1b[0m \x1b[1;32mConnected\x1b[0m      Germany\n"), std::string::npos)
        << status.out;
    // Forced colour does not reach a pipe.
    auto piped = Kvctl({"status"}, At(*sim, {.env = {{"CLICOLOR_FORCE", "1"}}}));
    EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
}

TEST(Session, HelpVersionAndCompletion) {
    auto version = Kvctl({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("kvctl v1.0.2\ncommit:   ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("\nplatform: linux/amd64\n"), std::string::npos);

    auto help = Kvctl({"help", "login"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Signs in by approving this computer in a browser.\n\nYou get a link", 0), 0u);

    // The bash script completes commands, aliases and each command's flags.
    auto bash = Kvctl({"completion", "bash"});
    ASSERT_EQ(bash.status, 0);
    char path[] = "/tmp/kvctl-completion-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bash.out.data(), bash.out.size()), static_cast<ssize_t>(bash.out.size()));
    close(fd);
    // The script asks the program named by the first word, so that word is the binary under test.
    auto complete = [&](const std::string& words, int current) {
        std::string cmd = "bash -c 'source " + std::string(path) + "; COMP_WORDS=(" + KvctlBinary() + " " + words +
                          "); COMP_CWORD=" + std::to_string(current) + "; _kvctl; echo \"${COMPREPLY[*]}\"'";
        std::string out;
        FILE* f = popen(cmd.c_str(), "r");
        char buf[512];
        while (f && fgets(buf, sizeof buf, f)) out += buf;
        if (f) pclose(f);
        return out;
    };
    EXPECT_EQ(complete("con", 1), "connect\n");
    EXPECT_EQ(complete("countries --", 2), "--json --help\n");
    EXPECT_EQ(complete("update --", 2), "--json --check --yes --help\n");
    EXPECT_EQ(complete("a", 1), "\n");  // hidden commands are not offered
    unlink(path);
}

}  // namespace
}  // namespace korvane::kvctltest
