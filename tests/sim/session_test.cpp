// The simulated world over time: connection progress, drops and reconnects, sign-in outcomes, updates that
// restart the process, and the faults other tests rely on.
#include "base/context.h"
#include "helpers.h"
#include "ipc/client.h"
#include "ipc/config.h"
#include "ipc/errors.h"
#include "stream_log.h"
#include "support/sim_process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <thread>

namespace korvane {
namespace {

using namespace std::chrono_literals;
using simtest::SeenEvent;
using simtest::StreamLog;
using simtest::codeOf;
using simtest::start;
using testsupport::SimProcess;

// Reduces status events to their sequence of states. It skips undecodable data and collapses
// repeats, so connecting, connecting, connected becomes {connecting, connected}.
std::vector<std::string> statesOf(const std::vector<SeenEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        if (e.type != "status") continue;
        auto s = ipc::Decode<ipc::Status>(e.data);
        if (s && (out.empty() || out.back() != s->State)) out.push_back(s->State);
    }
    return out;
}

TEST(SimTunnel, ConnectReportsProgressAndDropsReconnectOrFail) {
    auto sim = start({"--signed-in"});
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();
    StreamLog log(c);
    ASSERT_TRUE(log.WaitType("hello"));

    ASSERT_TRUE(c.Connect(ctx, {"DE", false}));
    // The reply and the last status event race each other to us: wait for the event.
    ASSERT_TRUE(log.WaitState("connected"));
    // Exactly two distinct states must appear, so no other state comes between the connect call
    // and "connected".
    EXPECT_EQ(statesOf(log.Events()), (std::vector<std::string>{"connecting", "connected"}));
    auto connecting = log.Events();
    for (const auto& e : connecting) {
        if (e.type == "status") {
            EXPECT_EQ(ipc::Decode<ipc::Status>(e.data)->Country, "DE");
        }
    }

    // auto_reconnect is on by default: a drop leads to "reconnecting" with the attempt and its time.
    size_t beforeDrop = log.Count();
    // With reconnect_failures set to 1, the first reconnect attempt fails and a second one is
    // reported. Waiting from beforeDrop ignores events from before the drop.
    ASSERT_TRUE(sim->Fault("drop", R"({"reconnect_failures":1})"));
    ASSERT_TRUE(log.WaitFor([](const SeenEvent& e) {
        auto s = ipc::Decode<ipc::Status>(e.data);
        return e.type == "status" && s && s->Reconnect && s->Reconnect->Attempt == 2;
    }, 5s, beforeDrop));
    // Every "reconnecting" status must carry Reconnect with a nonzero NextRetryAt, so a client can
    // show when the next try happens.
    for (const auto& e : log.Events()) {
        auto s = ipc::Decode<ipc::Status>(e.data);
        if (e.type == "status" && s && s->State == "reconnecting") {
            ASSERT_TRUE(s->Reconnect);
            EXPECT_FALSE(s->Reconnect->NextRetryAt.IsZero());
        }
    }
    // The search has to start at beforeDrop; otherwise the earlier "connected" event would satisfy
    // the wait at once.
    ASSERT_TRUE(log.WaitState("connected", 5s, beforeDrop)) << "the tunnel comes back by itself";

    // With auto_reconnect off, a drop leaves the state "error" with the reason, and an "error" event.
    ASSERT_TRUE(c.SetConfig(ctx, ipc::ConfigPatch("vpn", "auto_reconnect", false)));
    // The drop's message is expected back verbatim as LastError.
    ASSERT_TRUE(sim->Fault("drop", R"({"message":"read from node: connection reset by peer"})"));
    // Two things are required: a status event whose state is "error", and a separate event of type
    // "error".
    ASSERT_TRUE(log.WaitState("error"));
    ASSERT_TRUE(log.WaitType("error"));
    auto st = c.Status(ctx);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->State, "error");
    EXPECT_EQ(st->LastError, "read from node: connection reset by peer");
    // No retry is scheduled in the error state, so Reconnect is absent.
    EXPECT_FALSE(st->Reconnect);
    // The tunnel is down, so a further drop fault is refused with an error.
    EXPECT_TRUE(sim->Fault("drop").err()) << "nothing to drop now";

    // A failing attempt answers its error and leaves the reason in the status.
    ASSERT_TRUE(sim->Fault("tunnel-fail", R"({"code":"no_nodes_available","message":"no nodes in DE"})"));
    // The fault's code comes back as the reply's error code, and its message becomes LastError.
    EXPECT_EQ(codeOf(c.Connect(ctx, {"DE", false}).err()), "no_nodes_available");
    st = c.Status(ctx);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->State, "error");
    EXPECT_EQ(st->LastError, "no nodes in DE");
    // The next connect succeeds without clearing the fault, so tunnel-fail affects a single
    // attempt. The success also resets LastError to empty.
    auto recovered = c.Connect(ctx, {"DE", false});
    ASSERT_TRUE(recovered) << recovered.error().Text();
    EXPECT_EQ(recovered->LastError, "");
}

// "--connect-delay" keeps the first attempt in "connecting" long enough for a second connect and a
// disconnect to arrive during it.
TEST(SimTunnel, DisconnectDuringAnAttemptAndConflicts) {
    auto sim = start({"--signed-in", "--connect-delay", "400ms"});
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();
    // first starts as an error, so a thread that never assigns it cannot pass as a success.
    base::Result<ipc::Status> first = base::New("not run");
    // Connect runs on its own thread because it blocks until the delayed attempt ends.
    std::thread t([&] { first = c.Connect(ctx, {"DE", false}); });
    StreamLog log(c);
    // The stream opens after the thread has started, so "connecting" may already be current. That
    // is why a hello carrying that state is accepted too.
    ASSERT_TRUE(log.WaitFor([](const SeenEvent& e) {
        auto s = ipc::Decode<ipc::Status>(e.data);
        return (e.type == "status" || e.type == "hello") && s && s->State == "connecting";
    }));
    EXPECT_EQ(codeOf(c.Connect(ctx, {"FR", false}).err()), "conflict");
    auto down = c.Disconnect(ctx);
    // The join must happen before first is read, because the thread writes first.
    t.join();
    ASSERT_TRUE(down) << down.error().Text();
    EXPECT_EQ(down->State, "disconnected");
    EXPECT_EQ(codeOf(first.err()), "engine_error") << "the abandoned attempt fails";
    // Neither change is in progress any more: the next connect is not refused as a conflict.
    auto again = c.Connect(ctx, {"FR", false});
    ASSERT_TRUE(again) << again.error().Text();
    EXPECT_EQ(again->State, "connected");
}

// Each case starts a fresh simulator, begins a device login, acts once with the user code, and
// waits for a login event carrying the expected status.
TEST(SimLogin, Outcomes) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        std::function<void(SimProcess&, const std::string& code)> act;
        std::string status;
        bool signedIn;
        bool anonymous;
    };
    // A browser on the page: it shows the code, and its buttons post the code back.
    auto page = [](const char* button) {
        // The returned action fetches /device, checks that the code is shown, and posts
        // "code=<code>" to /device/approve or /device/deny.
        return [button](SimProcess& sim, const std::string& code) {
            std::string hostPort = sim.PageURL().substr(std::string("http://").size());
            auto shown = sim::TCPRequest(hostPort, "GET", "/device");
            ASSERT_TRUE(shown) << shown.error().Text();
            EXPECT_NE(shown->body.find(code), std::string::npos) << shown->body;
            auto posted = sim::TCPRequest(hostPort, "POST", std::string("/device/") + button, "code=" + code);
            ASSERT_TRUE(posted) << posted.error().Text();
            EXPECT_EQ(posted->status, 200);
        };
    };
    // This action skips the page and sends the code to a simulator fault route such as
    // /login/approve or /login/fail.
    auto admin = [](const char* route) {
        return [route](SimProcess& sim, const std::string& code) {
            ASSERT_TRUE(sim.Fault(route, "{\"code\":\"" + code + "\"}")) << route;
        };
    };
    // The auto-approved and expired cases do nothing themselves. They rely on the 30ms approval
    // timer and the 100ms login lifetime.
    std::vector<Case> cases = {
        {"approved on the page", {}, page("approve"), "approved", true, false},
        {"guest", {"--guest"}, admin("/login/approve"), "approved", true, true},
        {"denied on the page", {}, page("deny"), "denied", false, false},
        {"failed", {}, admin("/login/fail"), "failed", false, false},
        {"auto-approved", {"--auto-approve", "30ms"}, [](SimProcess&, const std::string&) {}, "approved", true, false},
        {"expired", {"--login-ttl", "100ms"}, [](SimProcess&, const std::string&) {}, "expired", false, false},
    };
    for (const auto& k : cases) {
        // Every case runs the same assertions, so the trace labels each failure with its case
        // name.
        SCOPED_TRACE(k.name);
        auto sim = start(k.flags);
        ASSERT_TRUE(sim);
        auto c = sim->Client();
        auto ctx = base::Background();
        StreamLog log(c);
        ASSERT_TRUE(log.WaitType("hello"));
        auto resp = c.Login(ctx);
        ASSERT_TRUE(resp) << resp.error().Text();
        // The user code is 8 characters, the verification URI lies under PageURL, and the expiry
        // is in the future.
        EXPECT_EQ(resp->UserCode.size(), 8u);
        EXPECT_TRUE(resp->VerificationURI.starts_with(sim->PageURL() + "/")) << resp->VerificationURI;
        EXPECT_GT(resp->ExpiresAt, base::Time::Now());
        k.act(*sim, resp->UserCode);
        ASSERT_TRUE(log.WaitFor([&](const SeenEvent& e) {
            auto l = ipc::Decode<ipc::LoginState>(e.data);
            return e.type == "login" && l && l->Status == k.status;
        }));
        auto state = c.LoginState(ctx);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->Status, k.status);
        auto st = c.Status(ctx);
        ASSERT_TRUE(st);
        EXPECT_EQ(st->Authenticated, k.signedIn);
        if (k.signedIn) {
            ASSERT_TRUE(st->Account);
            EXPECT_EQ(st->Account->Anonymous, k.anonymous);
            // A successful sign-in is also announced by an "auth" event.
            EXPECT_TRUE(log.WaitType("auth"));
        } else {
            // Every unsuccessful outcome has to carry a reason in Error.
            EXPECT_FALSE(state->Error.empty());
        }
    }
}

// Four bodies are tried: none, an empty code, a wrong code, and no code field. Each must get the
// "no longer valid" page from both buttons and leave the login pending.
TEST(SimLogin, ThePageApprovesOnlyThePendingCode) {
    auto sim = start();
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();
    auto pending = c.Login(ctx);
    ASSERT_TRUE(pending) << pending.error().Text();
    std::string hostPort = sim->PageURL().substr(std::string("http://").size());
    for (const char* body : {"", "code=", "code=WRONGCODE", "other=1"}) {
        for (const char* button : {"/device/approve", "/device/deny"}) {
            SCOPED_TRACE(std::string(button) + " with \"" + body + "\"");
            auto posted = sim::TCPRequest(hostPort, "POST", button, body);
            ASSERT_TRUE(posted) << posted.error().Text();
            EXPECT_NE(posted->body.find("This code is no longer valid"), std::string::npos) << posted->body;
            EXPECT_EQ(c.LoginState(ctx)->Status, "pending");
        }
    }
    // Only the pending code approves, and the page then confirms the sign-in.
    auto posted = sim::TCPRequest(hostPort, "POST", "/device/approve", "code=" + pending->UserCode);
    ASSERT_TRUE(posted) << posted.error().Text();
    EXPECT_NE(posted->body.find("This computer is signed in"), std::string::npos) << posted->body;
    EXPECT_EQ(c.LoginState(ctx)->Status, "approved");
}

TEST(SimLogin, CancelWrongCodeAndLogout) {
    auto sim = start();
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();
    auto first = c.Login(ctx);
    ASSERT_TRUE(first);
    // Cancelling returns no error and resets the state to "none". After that, approving fails
    // because nothing is pending.
    EXPECT_FALSE(c.CancelLogin(ctx));
    EXPECT_EQ(c.LoginState(ctx)->Status, "none");
    EXPECT_TRUE(sim->Fault("/login/approve").err()) << "nothing pending";

    auto second = c.Login(ctx);
    ASSERT_TRUE(second);
    // A wrong code is refused, and the pending login stays: the correct code approves it on the
    // next line.
    EXPECT_TRUE(sim->Fault("/login/approve", R"({"code":"WRONGCODE"})").err());
    ASSERT_TRUE(sim->Fault("/login/approve", "{\"code\":\"" + second->UserCode + "\"}"));
    // The tunnel is brought up so the test can show that signing out also takes it down.
    ASSERT_TRUE(c.Connect(ctx, {"NL", false}));

    // The stream is opened after sign-in, so the "auth" event awaited below can only be the one
    // from the logout.
    StreamLog log(c);
    ASSERT_TRUE(log.WaitType("hello"));
    EXPECT_FALSE(c.Logout(ctx));
    auto st = c.Status(ctx);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->State, "disconnected") << "signing out turns the VPN off";
    EXPECT_FALSE(st->Authenticated);
    EXPECT_FALSE(st->Account);
    EXPECT_TRUE(log.WaitFor([](const SeenEvent& e) {
        auto s = ipc::Decode<ipc::Status>(e.data);
        return e.type == "auth" && s && !s->Authenticated;
    }));
}

TEST(SimUpdate, ApplyWithRestartReallyRestartsOnTheSameEndpoint) {
    auto sim = start({"--signed-in"});
    ASSERT_TRUE(sim);
    auto c = sim->Client(5s);
    auto ctx = base::Background();
    auto check = c.CheckUpdate(ctx);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Status, "available");
    EXPECT_EQ(check->Current, "v2.3.0");
    EXPECT_EQ(check->Latest, "v2.4.0");
    EXPECT_FALSE(check->CheckedAt.IsZero());

    StreamLog log(c);
    ASSERT_TRUE(log.WaitType("hello"));
    // In {false, true} the first field is the force flag, which the Modes test sets to install
    // while already current. The second field asks for a restart.
    auto applied = c.ApplyUpdate(ctx, {false, true});
    ASSERT_TRUE(applied) << applied.error().Text();
    EXPECT_TRUE(applied->Restarting);
    EXPECT_TRUE(applied->State.RestartPending);
    base::Error streamEnd;
    // The end of the stream is the sign that the old process has gone.
    ASSERT_TRUE(log.WaitEnd(&streamEnd)) << "the process goes away";

    // After the restart the Pid is unchanged and the process has not exited. The harness did not
    // start a new process, yet the new version answers on the same endpoint.
    pid_t pid = sim->Pid();
    ASSERT_FALSE(sim->WaitReady(5s));
    EXPECT_EQ(sim->Pid(), pid);
    EXPECT_FALSE(sim->Exited());
    auto st = c.Status(ctx);
    ASSERT_TRUE(st) << st.error().Text();
    EXPECT_EQ(st->Version, "v2.4.0");
    // Sign-in state is kept across the restart, and the update is then reported as "current".
    EXPECT_TRUE(st->Authenticated) << "state survives the restart";
    ASSERT_TRUE(st->Update);
    EXPECT_EQ(st->Update->Status, "current");
    EXPECT_EQ(codeOf(c.ApplyUpdate(ctx, {false, true}).err()), "no_update");
}

// "pending" gives neither a restart nor a command, "command" returns a restart command, and "fail"
// answers update_failed and leaves the update status "failed". All three call with the restart
// field set.
TEST(SimUpdate, Modes) {
    struct Case {
        const char* mode;
        bool restarting;
        bool command;
        std::string code;  // the failure, when the install fails
    };
    for (const auto& k : std::vector<Case>{{"pending", false, false, ""},
                                           {"command", false, true, ""},
                                           {"fail", false, false, "update_failed"}}) {
        SCOPED_TRACE(k.mode);
        auto sim = start({"--update-mode", k.mode});
        ASSERT_TRUE(sim);
        auto c = sim->Client();
        auto r = c.ApplyUpdate(base::Background(), {false, true});
        if (!k.code.empty()) {
            EXPECT_EQ(codeOf(r.err()), k.code);
            EXPECT_EQ(c.Status(base::Background())->Update->Status, "failed");
            // A failing mode skips the success checks that follow.
            continue;
        }
        ASSERT_TRUE(r) << r.error().Text();
        EXPECT_EQ(r->Restarting, k.restarting);
        EXPECT_EQ(!r->RestartCommand.empty(), k.command) << r->RestartCommand;
        EXPECT_TRUE(r->State.RestartPending);
        EXPECT_TRUE(c.Status(base::Background())->Update->RestartPending);
        if (k.command) {  // the command really finishes the update
            StreamLog log(c);
            ASSERT_TRUE(log.WaitType("hello"));
            // std::system runs the command through the shell and must exit with 0.
            ASSERT_EQ(std::system(r->RestartCommand.c_str()), 0) << r->RestartCommand;
            // The old process stops listening before its streams end: from then on only the new one answers.
            base::Error ended;
            ASSERT_TRUE(log.WaitEnd(&ended)) << "the process goes away";
            // The old stream ends first; WaitReady then waits for the new process, which must
            // report v2.4.0.
            ASSERT_FALSE(sim->WaitReady(5s));
            EXPECT_EQ(c.Status(base::Background())->Version, "v2.4.0");
        }
    }
    // Up to date: a check says "current", an install needs force.
    auto sim = start({"--latest", "v2.3.0"});
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    // When latest equals the running version, a check says "current".
    EXPECT_EQ(c.CheckUpdate(base::Background())->Status, "current");
    EXPECT_EQ(codeOf(c.ApplyUpdate(base::Background(), {false, false}).err()), "no_update");
    // Forcing installs anyway, and with the restart field false the reply has Restarting false.
    auto forced = c.ApplyUpdate(base::Background(), {true, false});
    ASSERT_TRUE(forced) << forced.error().Text();
    EXPECT_FALSE(forced->Restarting);
}

// Restarts itself after installing `version` and waits until the new process answers.
void installAndRestart(const SimProcess& sim, const ipc::Client& c, std::string_view version) {
    // The doubled braces in fmt produce literal braces, for example {"latest":"v2.10.0"}.
    ASSERT_TRUE(sim.Fault("update", fmt::format(R"({{"latest":"{}"}})", version)));
    // The stream opens before ApplyUpdate so the old process's end can be seen. WaitReady then
    // blocks until the new one answers.
    StreamLog log(c);
    ASSERT_TRUE(log.WaitType("hello"));
    auto applied = c.ApplyUpdate(base::Background(), {false, true});
    ASSERT_TRUE(applied) << applied.error().Text();
    ASSERT_TRUE(applied->Restarting);
    base::Error ended;
    ASSERT_TRUE(log.WaitEnd(&ended)) << "the process goes away";
    ASSERT_FALSE(sim.WaitReady(5s));
}

TEST(SimUpdate, VersionsAreComparedAsVersions) {
    auto sim = start({"--signed-in", "--latest", "v2.4.0"});
    ASSERT_TRUE(sim);
    auto c = sim->Client(5s);
    auto ctx = base::Background();
    // v2.10.0 is newer than v2.9.0, although it sorts before it as text.
    installAndRestart(*sim, c, "v2.10.0");
    // Both versions are older than v2.10.0 by number, though "v2.9.0" sorts after "v2.10.0" as
    // text. Each must check as "current" and refuse an install.
    for (const char* latest : {"v2.4.0", "v2.9.0"}) {
        ASSERT_TRUE(sim->Fault("update", fmt::format(R"({{"latest":"{}"}})", latest)));
        auto check = c.CheckUpdate(ctx);
        ASSERT_TRUE(check) << check.error().Text();
        EXPECT_EQ(check->Current, "v2.10.0");
        EXPECT_EQ(check->Latest, latest);
        ASSERT_EQ(check->Status, "current") << "an older version is no update";
        EXPECT_EQ(codeOf(c.ApplyUpdate(ctx, {false, true}).err()), "no_update");
    }
    EXPECT_EQ(c.Status(ctx)->Version, "v2.10.0");
    // v2.10.1 is a newer patch release, so an update becomes available again.
    ASSERT_TRUE(sim->Fault("update", R"({"latest":"v2.10.1"})"));
    EXPECT_EQ(c.CheckUpdate(ctx)->Status, "available");
}

TEST(SimUpdate, AutoConnectIsRestoredAfterAnUpdateRestart) {
    auto sim = start({"--signed-in"});
    ASSERT_TRUE(sim);
    auto c = sim->Client(5s);
    auto ctx = base::Background();
    // auto_connect and the DE country are saved and the tunnel is up before the update restart.
    ASSERT_TRUE(c.SetConfig(ctx, ipc::ConfigPatch("vpn", "auto_connect", true)));
    ASSERT_TRUE(c.SetConfig(ctx, ipc::ConfigPatch("vpn", "country", "DE")));
    ASSERT_TRUE(c.Connect(ctx, {"DE", false}));
    installAndRestart(*sim, c, "v2.4.0");

    StreamLog log(c);
    // A new StreamLog is needed because the old process's stream ended. A "connected" event shows
    // the new process reconnected without a client call.
    ASSERT_TRUE(log.WaitState("connected")) << "the service connects again by itself";
    auto st = c.Status(ctx);
    ASSERT_TRUE(st) << st.error().Text();
    EXPECT_EQ(st->Version, "v2.4.0");
    EXPECT_EQ(st->State, "connected");
    EXPECT_EQ(st->Country, "DE");

    // With auto-connect off, the tunnel stays down after the next update.
    ASSERT_TRUE(c.SetConfig(ctx, ipc::ConfigPatch("vpn", "auto_connect", false)));
    // After the previous restart the tunnel is up again. With auto_connect now false, this restart
    // must leave it "disconnected".
    installAndRestart(*sim, c, "v2.5.0");
    EXPECT_EQ(c.Status(ctx)->State, "disconnected");
}

TEST(SimFaults, FailDelayRefuseAndCrash) {
    auto sim = start();
    ASSERT_TRUE(sim);
    auto c = sim->Client(5s);
    auto ctx = base::Background();

    // The fault names the route, code, message and HTTP status. The client's error text joins the
    // code and message with ": ".
    ASSERT_TRUE(sim->Fault("fail", R"({"route":"GET /v1/status","code":"rate_limited","message":"slow down","status":429})"));
    auto failed = c.Status(ctx);
    EXPECT_EQ(codeOf(failed.err()), "rate_limited");
    EXPECT_EQ(failed.err().Text(), "rate_limited: slow down");
    // The fault is one-shot, so the following request succeeds.
    EXPECT_TRUE(c.Status(ctx)) << "only the next request fails";

    // Numbers the fault cannot hold are refused, never converted out of range.
    for (auto bad : {R"({"route":"/v1/status","cut":1e79})", R"({"route":"/v1/status","size":-1})",
                     R"({"route":"/v1/status","status":1.5})", R"({"route":"/v1/status","count":99999999999})"}) {
        // Each value is too large, negative or fractional for its field. Fault must fail rather
        // than store a converted value.
        EXPECT_FALSE(sim->Fault("fail", bad)) << bad;
    }
    // Status still succeeds, so none of the refused faults was installed.
    EXPECT_TRUE(c.Status(ctx));
    ASSERT_TRUE(sim->Fault("fail", R"({"route":"/v1/config","status":502,"body":"<html>bad gateway</html>"})"));
    auto html = c.Config(ctx);
    ASSERT_FALSE(html);
    // A 502 with an HTML body cannot be decoded as an envelope, and the client's error names the
    // HTTP status.
    EXPECT_TRUE(html.error().Text().starts_with("decode response (HTTP 502): ")) << html.error().Text();

    // The delay applies only to /v1/status, and 400ms exceeds the 100ms client below.
    ASSERT_TRUE(sim->Fault("delay", R"({"ms":400,"route":"/v1/status"})"));
    auto impatient = sim->Client(100ms);
    EXPECT_FALSE(impatient.Status(ctx)) << "the reply comes too late";
    EXPECT_TRUE(impatient.Locations(ctx).err()) << "other routes are not delayed (they fail as signed out)";
    EXPECT_EQ(codeOf(impatient.Locations(ctx).err()), "not_signed_in");
    // "clear" removes the delay, so the same impatient client then succeeds.
    ASSERT_TRUE(sim->Fault("clear"));
    EXPECT_TRUE(impatient.Status(ctx));

    struct stat st {};
    // "refuse" sets the socket file's mode to 0, and "allow" restores 0600.
    ASSERT_TRUE(sim->Fault("refuse"));
    ASSERT_EQ(::stat(sim->Socket().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0u);
    ASSERT_TRUE(sim->Fault("allow"));
    ASSERT_EQ(::stat(sim->Socket().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(sim->Fault("crash"));
    // The loop polls for at most 200 × 10ms, which is 2 seconds.
    for (int i = 0; i < 200 && !sim->Exited(); ++i) std::this_thread::sleep_for(10ms);
    int status = 0;
    ASSERT_TRUE(sim->Exited(&status));
    // The crash fault makes the process exit with status 70, and later requests fail as
    // ErrUnreachable.
    EXPECT_EQ(status, 70);
    auto gone = c.Status(ctx);
    EXPECT_TRUE(base::Is(gone.err(), ipc::ErrUnreachable)) << gone.err().Text();
}

// Stop must return exit status 0, open streams must end without an error, and the socket file must
// be removed.
TEST(SimFaults, GracefulStopOnSigterm) {
    auto sim = start();
    ASSERT_TRUE(sim);
    StreamLog log(sim->Client());
    ASSERT_TRUE(log.WaitType("hello"));
    EXPECT_EQ(sim->Stop(), 0);
    base::Error err;
    ASSERT_TRUE(log.WaitEnd(&err));
    EXPECT_FALSE(err) << "the stream ends cleanly: " << err.Text();
    struct stat st {};
    EXPECT_NE(::stat(sim->Socket().c_str(), &st), 0) << "the socket file is removed";
}

}  // namespace
}  // namespace korvane
