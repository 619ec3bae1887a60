// kvctl.exe against korvaned-sim.exe over named pipes, with the Windows texts.
#include "kvctl/e2e.h"

#include "ipc/json.h"

namespace korvane::kvctltest {
namespace {

// The simulator's pipe is named for it (pipe names are global to the machine), so kvctl is pointed at it
// through the environment as well as at its root.
Options AtPipe(const SimProcess& sim) {
    // At supplies the root, and this adds the endpoint. Kvctl appends the test's variables after
    // dropping inherited KORVANE_ ones, so the child sees this value.
    Options o = At(sim);
    o.env["KORVANE_ENDPOINT"] = sim.Endpoint();
    return o;
}

TEST(WindowsSession, SignInConnectStatusDisconnect) {
    auto sim = StartSim({"--auto-approve", "100ms"});
    ASSERT_TRUE(sim);
    // Before login, status still succeeds and shows the sign-in hint.
    auto status = Kvctl({"status"}, AtPipe(*sim));
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out,
              "\n"
              "  - Disconnected\n"
              "\n"
              "    Account        not signed in \u2014 run: kvctl login\n"
              "    Update         v2.4.0 available \u2014 run: kvctl update\n"
              "\n");

    // The simulator approves after 100ms, so login finishes with neither a browser nor any input.
    auto login = Kvctl({"login", "--no-browser"}, AtPipe(*sim));
    EXPECT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(MaskedLogin(login.out), kApprovedLogin);

    auto connect = Kvctl({"connect", "de"}, AtPipe(*sim));
    EXPECT_EQ(connect.status, 0) << connect.err;
    EXPECT_EQ(connect.err, "  Connecting to Germany\n");
    EXPECT_EQ(MaskedStatus(connect.out), kConnectedToGermany);

    auto json = Kvctl({"status", "--json"}, AtPipe(*sim));
    EXPECT_EQ(json.status, 0);
    // The JSON is parsed instead of compared as text, so only the fields checked below matter. The
    // '\r' check makes sure line breaks reach the pipe without CRLF conversion.
    auto doc = ipc::ParseJSON(json.out);
    ASSERT_TRUE(doc && doc->is_object()) << json.out;
    EXPECT_EQ(doc->value("state", ""), "connected");
    EXPECT_EQ(doc->value("country", ""), "DE");
    EXPECT_EQ(json.out.find('\r'), std::string::npos) << "line breaks are written as \\n";

    auto off = Kvctl({"disconnect"}, AtPipe(*sim));
    EXPECT_EQ(off.status, 0) << off.err;
    // Only the start is compared; the account and update lines are checked in the status test
    // above.
    EXPECT_EQ(off.out.rfind("\n  - Disconnected\n", 0), 0u) << off.out;
}

TEST(WindowsSession, GuestSignOutReadsTheAnswerFromStandardInput) {
    auto sim = StartSim({"--guest", "--auto-approve", "30ms"});
    ASSERT_TRUE(sim);
    auto login = Kvctl({"login", "--no-browser"}, AtPipe(*sim));
    ASSERT_NE(login.out.find("  + Signed in as Guest"), std::string::npos) << login.out << login.err;
    const std::string question =
        "This is a guest account. Without its recovery secret you cannot sign back in. Continue? [y/N] ";
    Options no = AtPipe(*sim);
    // The answers end in "\r\n", so reading "n" or "y" must cope with the carriage return.
    no.input = "n\r\n";
    auto kept = Kvctl({"logout"}, no);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.out, question);
    EXPECT_EQ(kept.err, "\n  x Aborted\n\n");
    Options yes = AtPipe(*sim);
    yes.input = "y\r\n";
    auto out = Kvctl({"logout"}, yes);
    EXPECT_EQ(out.status, 0) << out.err;
    // The question has no newline, so the result follows it directly on standard output.
    EXPECT_EQ(out.out, question + "  + Signed out\n");
}

TEST(WindowsSession, ExitStatusesAndWindowsTexts) {
    // Nothing at the endpoint: status 2 and the hint for a service that is not installed.
    auto none = Kvctl({"status", "--endpoint", "npipe:korvane-test-nothing-here"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "\n  x Korvane isn't running.\n  Start it from Services.\n\n");

    // A unix: endpoint is rejected with status 1, not 2. The partial match leaves the case of the
    // message's first letter open.
    auto unix = Kvctl({"status", "--endpoint", "unix:/run/korvane/korvaned.sock"});
    EXPECT_EQ(unix.status, 1);
    EXPECT_NE(unix.err.find("nix sockets are not supported on Windows; use npipe:"), std::string::npos) << unix.err;

    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);
    ASSERT_TRUE(sim->Fault("fail", R"({"route":"/v1/status","code":"internal_error","count":-1})"));
    auto failed = Kvctl({"status"}, AtPipe(*sim));
    EXPECT_EQ(failed.status, 1);
    // An internal_error from the service gets the generic message with the debug hint.
    EXPECT_EQ(failed.err, "\n  x Something went wrong inside Korvane.\n  Run `kvctl debug` for the details, or check the logs.\n\n");

    auto version = Kvctl({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version output names the Windows platform.
    EXPECT_NE(version.out.find("platform: windows/amd64\n"), std::string::npos) << version.out;
}

}  // namespace
}  // namespace korvane::kvctltest
