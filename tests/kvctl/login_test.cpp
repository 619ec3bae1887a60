/*
 * Drives `kvctl login` and `kvctl logout` against the simulator, steering each sign-in through
 * admin paths and faults: a decline, a failure, expiry, an interrupt, an ended or stalled stream,
 * and guest sign-outs that ask first. kvctl follows the service's event stream in the background,
 * so several tests repeat an action until its effect shows rather than acting once. loginStatus
 * reads the service's own record of the sign-in, letting a test check that an interrupted kvctl
 * left nothing pending.
 */
#include "ipc/json.h"
#include "kvctl/e2e.h"

#include <csignal>
#include <thread>

namespace korvane::kvctltest {
namespace {

using namespace std::chrono_literals;

// The sign-in the service holds now ("none" once a pending one was abandoned).
std::string loginStatus(const SimProcess& sim) {
    // An error becomes part of the returned string, so a failing comparison prints its text
    // instead of hiding it.
    auto st = sim.Client().LoginState(base::Background());
    return st ? st->Status : "error: " + st.error().Text();
}

TEST(Login, OutcomesFromTheService) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    struct Case {
        // The admin path sent to the simulator through Fault, with body as its payload.
        const char* admin;  // what the browser does
        const char* body;
        const char* err;
    } cases[] = {
        {"/login/deny", "{}", "\n  x Sign-in was declined in the browser\n\n"},
        {"/login/fail", R"({"message":"account locked"})", "\n  x Sign-in failed: account locked\n\n"},
    };
    for (const auto& c : cases) {
        Process p({"login", "--no-browser", "--json"}, At(*sim));
        // verification_uri is in the start object, so the sign-in is already pending before any
        // outcome is sent.
        ASSERT_TRUE(p.WaitFor("\"verification_uri\""));
        // The outcome must arrive while kvctl follows the stream: retry until the pending sign-in is gone.
        bool sent = false;
        // At most 100 tries, 10 ms apart; the loop stops at the first Fault call that succeeds.
        for (int i = 0; i < 100 && !sent; ++i) {
            std::this_thread::sleep_for(10ms);
            sent = bool(sim->Fault(c.admin, c.body));
        }
        ASSERT_TRUE(sent);
        auto out = p.Wait();
        // Declined and failed sign-ins both exit with status 1 and put their message on standard
        // error between blank lines.
        EXPECT_EQ(out.status, 1) << c.admin;
        EXPECT_EQ(out.err, c.err);
        // With --json: the start, then the final state, both on standard output.
        EXPECT_EQ(out.out.rfind("{\n  \"user_code\": ", 0), 0u) << out.out;
        // "}\n{" shows the start object closing and the final state object following directly
        // after it.
        EXPECT_NE(out.out.find("}\n{\n  \"status\": "), std::string::npos) << out.out;
    }
}

TEST(Login, ExpiryIsShownAndReported) {
    // A 300 ms lifetime lets the request expire within the test; the expected waiting line shows
    // such a short lifetime printed as 1 minute.
    auto sim = StartSim({"--login-ttl", "300ms"});
    ASSERT_TRUE(sim);
    auto out = Kvctl({"login", "--no-browser"}, At(*sim));
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.out.find("  Waiting for approval \u2014 expires in 1 minute, Ctrl-C to cancel\n"), std::string::npos)
        << out.out;
    EXPECT_EQ(out.err, "\n  x The sign-in request expired; run `kvctl login` again\n\n");
}

TEST(Login, InterruptOrEndedStreamCancelsThePendingSignIn) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    {
        Process p({"login", "--no-browser"}, At(*sim));
        ASSERT_TRUE(p.WaitFor("Ctrl-C to cancel\n"));
        // The Ctrl-C line has been printed, so the request exists and the service reports it
        // pending.
        EXPECT_EQ(loginStatus(*sim), "pending");
        p.Signal(SIGINT);
        auto out = p.Wait();
        // An interrupt counts as a cancel rather than a failure: status 0, nothing on standard
        // error, and the service's sign-in cleared to "none".
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.err, "");
        EXPECT_EQ(loginStatus(*sim), "none");
    }
    {
        Process p({"login", "--no-browser"}, At(*sim));
        ASSERT_TRUE(p.WaitFor("Ctrl-C to cancel\n"));
        // Ending the streams before kvctl has opened its own would end nothing: repeat until it exits.
        for (int i = 0; i < 100 && loginStatus(*sim) == "pending"; ++i) {
            ASSERT_TRUE(sim->Fault("end"));
            std::this_thread::sleep_for(20ms);
        }
        auto out = p.Wait();
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.err, "");
        EXPECT_EQ(loginStatus(*sim), "none");
    }
}

TEST(Login, AnApprovalTheStreamMissedIsStillReportedAsASuccess) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    // The stream shows kvctl nothing at all, neither its greeting nor the approval, and then breaks.
    ASSERT_TRUE(sim->Fault("stall"));
    Process p({"login", "--no-browser"}, At(*sim));
    ASSERT_TRUE(p.WaitFor("Ctrl-C to cancel\n"));
    // Counts the streams the simulator has open, read from its admin /state; 0 when the call fails
    // or the reply is not a JSON object.
    auto streams = [&] {
        auto state = sim->Admin("GET", "/state");
        if (!state) return 0;
        auto doc = ipc::ParseJSON(*state);
        return doc && doc->is_object() ? doc->value("streams", 0) : 0;
    };
    // Up to five seconds (500 × 10 ms) for kvctl to open its stream, so the approval below happens
    // while kvctl follows it; exactly one stream must be open.
    for (int i = 0; i < 500 && streams() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(streams(), 1) << "kvctl follows the stream";
    ASSERT_TRUE(sim->Fault("/login/approve"));
    // The stalled stream never delivered the approval, and ending it with a reset leaves kvctl to
    // learn the outcome another way; success is still expected.
    ASSERT_TRUE(sim->Fault("end", R"({"reset":true})"));
    auto out = p.Wait();
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err, "");
    EXPECT_NE(out.out.find("  + Signed in as Alex Doe\n"), std::string::npos) << out.out;
}

// A simulator with a guest account signed in through kvctl itself.
std::unique_ptr<SimProcess> guestSim() {
    // The guest sign-in is approved after 30 ms with no browser, so `kvctl login` finishes on its
    // own.
    auto sim = StartSim({"--guest", "--auto-approve", "30ms"});
    if (!sim) return nullptr;
    auto login = Kvctl({"login", "--no-browser"}, At(*sim));
    EXPECT_NE(login.out.find("  + Signed in as Guest"), std::string::npos) << login.out << login.err;
    return sim;
}

TEST(Logout, AsksBeforeSigningOutAGuest) {
    auto sim = guestSim();
    ASSERT_TRUE(sim);
    const std::string question =
        "This is a guest account. Without its recovery secret you cannot sign back in. Continue? [y/N] ";
    // A plain "n", an empty input (standard input closed at once) and an unknown answer all count
    // as no: status 1 and "Aborted".
    for (const char* no : {"n\n", "", "maybe\n"}) {
        auto out = Kvctl({"logout"}, At(*sim, {.input = no}));
        EXPECT_EQ(out.status, 1);
        EXPECT_EQ(out.out, question);
        EXPECT_EQ(out.err, "\n  x Aborted\n\n");
    }
    auto account = Kvctl({"account", "--json"}, At(*sim));
    // The id changes every run, so it is masked; the account is still signed in after the three
    // refusals.
    EXPECT_EQ(Masked(account.out, {{"\"id\": \"[^\"]+\"", "\"id\": ID"}}),
              "{\n  \"account\": {\n    \"id\": ID,\n    \"anonymous\": true\n  },\n  \"authenticated\": true\n}\n");

    // Spaces around the answer and upper case still count as yes.
    auto yes = Kvctl({"logout"}, At(*sim, {.input = " YES \n"}));
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(yes.out, question + "  + Signed out\n");

    auto after = Kvctl({"account"}, At(*sim));
    EXPECT_EQ(after.out, "\n    Account        not signed in \u2014 run: kvctl login\n\n");
}

TEST(Logout, NoQuestionForForceOrNamedAccounts) {
    auto guest = guestSim();
    ASSERT_TRUE(guest);
    // -f skips the guest question; the named account below is signed out without being asked.
    auto forced = Kvctl({"logout", "-f"}, At(*guest));
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out, "  + Signed out\n");

    auto named = StartSim({"--signed-in"});
    ASSERT_TRUE(named);
    auto out = Kvctl({"logout"}, At(*named));
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "  + Signed out\n");
}

TEST(Logout, InterruptAtTheQuestion) {
    auto sim = guestSim();
    ASSERT_TRUE(sim);
    // Standard input stays open, so kvctl waits at the question instead of reading end of input as
    // an answer.
    Process p({"logout"}, At(*sim, {.keepInputOpen = true}));
    ASSERT_TRUE(p.WaitFor("[y/N] "));
    // An interrupt at the question ends kvctl with status 0 and no message, and the account stays
    // signed in.
    p.Signal(SIGINT);
    auto out = p.Wait();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    auto st = sim->Client().Status(base::Background());
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->Authenticated);
}

}  // namespace
}  // namespace korvane::kvctltest
