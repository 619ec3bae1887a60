// The controller's own threads against a scripted service: two quick toggles send one request, Close ends
// every task the controller started, and the last owner may let go on one of the controller's own threads.
#include "harness.h"

#include "ipc/testing/script_server.h"

#include <atomic>

namespace korvane::controllertest {
namespace {

using gui::app::Controller;
using gui::app::LinkPhase;
using ipc::testing::ScriptReply;
using ipc::testing::ScriptRequest;
using ipc::testing::ScriptServer;
using Found = base::Result<discover::Found>;

// A supervisor that always finds the scripted service.
struct Scripted : gui::supervisor::Reacher {
    ipc::Endpoint endpoint;
    explicit Scripted(ipc::Endpoint e) : endpoint(std::move(e)) {}
    Found Ensure(const base::Context& ctx, const gui::supervisor::Progress&) override { return Probe(ctx); }
    Found Probe(const base::Context&) override { return discover::Found{endpoint, {}, {endpoint.String()}}; }
};

// Opens the event stream with a hello for `status` and holds it open.
void helloStream(ScriptReply& w, std::string_view status) {
    w.StartChunked(200, "text/event-stream");
    w.Chunk(fmt::format("data: {{\"type\":\"hello\",\"at\":\"2026-01-01T00:00:00Z\",\"data\":{}}}\n", status));
    w.WaitClientGone(60s);
}

void replyStatus(ScriptReply& w, std::string_view status) {
    w.Reply(200, fmt::format(R"({{"success":true,"data":{}}})", status));
}

// Waits (really) for `pred`, which reads state guarded by `mu`, to hold; false after `limit`.
template <class Pred>
bool waitFor(std::mutex& mu, std::condition_variable& cv, Pred pred, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, limit, pred);
}

gui::app::Options optionsFor(const ScriptServer& server) {
    gui::app::Options o;
    o.clock = std::make_shared<gui::app::ManualClock>(base::Time::Now());
    o.supervisor = std::make_shared<Scripted>(server.Endpoint());
    return o;
}

std::shared_ptr<Controller> newController(gui::app::Options o) {
    return Controller::New("", [](const std::string&) { return base::Error(); }, gui::prefs::Prefs{},
                           [](const gui::prefs::Prefs&) { return base::Error(); }, std::move(o));
}

TEST(ControllerTasks, TwoQuickTogglesSendOneConnect) {
    std::mutex mu;
    std::condition_variable cv;
    int connects = 0, returned = 0;
    bool answer = false;
    auto server = ScriptServer::Unix([&](const ScriptRequest& r, ScriptReply& w) {
        if (r.target == "/v1/events") return helloStream(w, R"({"state":"disconnected"})");
        if (r.target != "/v1/vpn/connect") return w.Reply(404, "{}");
        {
            // The first connect is answered only once the other toggle has come back (or sent its own).
            std::unique_lock lock(mu);
            ++connects;
            cv.notify_all();
            cv.wait_for(lock, 10s, [&] { return answer; });
        }
        replyStatus(w, R"({"state":"disconnected"})");
    });
    Harness h("", {}, std::make_shared<Scripted>(server->Endpoint()));
    h.Start();
    ASSERT_TRUE(h.Until([](const auto& s) { return s.Link == LinkPhase::LinkLive; }));
    auto& c = h.c;

    for (int round = 1; round <= 100; ++round) {
        {
            std::lock_guard lock(mu);
            connects = returned = 0;
            answer = false;
        }
        std::atomic<int> ready{0};
        auto toggle = [&] {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            c->Toggle(base::Background());
            std::lock_guard lock(mu);
            ++returned;
            cv.notify_all();
        };
        std::thread a(toggle), b(toggle);
        bool settled = waitFor(mu, cv, [&] { return returned >= 1 || connects >= 2; });
        {
            std::lock_guard lock(mu);
            answer = true;
            cv.notify_all();
        }
        a.join();
        b.join();
        ASSERT_TRUE(settled) << "round " << round << ": neither toggle came back";
        std::lock_guard lock(mu);
        ASSERT_EQ(connects, 1) << "round " << round;
    }
    EXPECT_FALSE(c->State().Busy);
}

TEST(ControllerTasks, CloseEndsTheTasksOfEffectsAndNothingHoldsTheController) {
    std::mutex mu;
    std::condition_variable cv;
    bool asked = false, gone = false;
    auto server = ScriptServer::Unix([&](const ScriptRequest& r, ScriptReply& w) {
        if (r.target == "/v1/events") {
            return helloStream(w, R"({"state":"disconnected","authenticated":true,"account":{"id":"acc_1"}})");
        }
        if (r.target != "/v1/config") return w.Reply(404, "{}");
        // The configuration read that the hello starts hangs until its client goes.
        {
            std::lock_guard lock(mu);
            asked = true;
            cv.notify_all();
        }
        bool left = w.WaitClientGone(60s);
        std::lock_guard lock(mu);
        gone = left;
        cv.notify_all();
    });
    auto c = newController(optionsFor(*server));
    c->Start(base::Background());
    ASSERT_TRUE(waitFor(mu, cv, [&] { return asked; }));

    c->Close();
    std::weak_ptr<Controller> weak = c;
    c.reset();
    EXPECT_TRUE(weak.expired()) << "a task of the controller still holds it after Close";
    EXPECT_TRUE(waitFor(mu, cv, [&] { return gone; })) << "the hanging request outlived Close";
}

TEST(ControllerTasks, TheLastOwnerLettingGoOnAWorkerThread) {
    auto server = ScriptServer::Unix([](const ScriptRequest& r, ScriptReply& w) {
        if (r.target == "/v1/events") return helloStream(w, R"({"state":"disconnected"})");
        w.Reply(404, "{}");
    });
    std::mutex mu;
    std::condition_variable cv;
    bool holding = false, dropped = false, destroyed = false;
    // Destroyed with the controller's options: tells the test the controller has gone.
    std::shared_ptr<void> canary(nullptr, [&](void*) {
        std::lock_guard lock(mu);
        destroyed = true;
        cv.notify_all();
    });
    auto o = optionsFor(*server);
    o.newClient = [canary](const ipc::Endpoint& e, const std::string& token, std::chrono::nanoseconds t) {
        return ipc::NewClient(e, token, t);
    };
    canary.reset();
    auto c = newController(std::move(o));

    // The first observer call, on the connection loop's thread, keeps the controller for a moment and lets
    // go only after the test has: the controller's last owner is then that worker thread.
    std::atomic<bool> taken{false};
    c->AddWindow([weak = std::weak_ptr(c), &taken, &mu, &cv, &holding, &dropped] {
        if (taken.exchange(true)) return;
        auto self = weak.lock();
        std::unique_lock lock(mu);
        holding = true;
        cv.notify_all();
        cv.wait_for(lock, 10s, [&] { return dropped; });
    });
    c->Start(base::Background());
    ASSERT_TRUE(waitFor(mu, cv, [&] { return holding; }));
    c.reset();
    {
        std::lock_guard lock(mu);
        dropped = true;
        cv.notify_all();
    }
    EXPECT_TRUE(waitFor(mu, cv, [&] { return destroyed; }));
}

}  // namespace
}  // namespace korvane::controllertest
