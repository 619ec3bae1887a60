// Hostile replies: kvctl and the desktop controller (through korvane-trace) against a small scripted
// service that answers what no real service would, or a preferences file left in a state no program
// writes. Each case once crashed a program, made it read without bound, or reached the terminal raw.
#include "ipc/testing/script_server.h"
#include "kvctl/run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ipc::testing::ScriptReply;
using ipc::testing::ScriptRequest;
using ipc::testing::ScriptServer;
using kvctltest::Kvctl;
using kvctltest::Options;

const std::string kDeep = std::string(100000, '[') + std::string(100000, ']');
constexpr std::string_view kAt = R"("at":"2026-01-01T00:00:00Z")";

std::string ok(std::string_view data) { return R"({"success":true,"data":)" + std::string(data) + "}"; }

// A service that answers `data` to every request, and on the event stream greets, then sends `events`.
ipc::testing::Script answering(std::string data, std::vector<std::string> events = {}) {
    return [data = std::move(data), events = std::move(events)](const ScriptRequest& r, ScriptReply& w) {
        if (r.target == "/v1/events") {
            w.StartChunked(200, "text/event-stream");
            w.Chunk("data: {\"type\":\"hello\"," + std::string(kAt) + ",\"data\":{\"state\":\"disconnected\"}}\n");
            for (const auto& e : events) w.Chunk("data: " + e + "\n");
            w.EndChunks();
            w.Close();
            return;
        }
        w.Reply(200, ok(data));
    };
}

std::vector<std::string> at(const ScriptServer& s, std::vector<std::string> args) {
    args.insert(args.end(), {"--endpoint", s.Endpoint().String()});
    return args;
}

// Data nested a hundred thousand levels deep, in a reply or in an event nobody reads, used to overflow the
// stack (SIGSEGV): now it is a decoding error, or an event skipped.
TEST(HostileReplies, DeeplyNestedDataIsAnErrorNotACrash) {
    auto server = ScriptServer::Unix(answering(kDeep, {"{\"type\":\"mystery\"," + std::string(kAt) + ",\"data\":" + kDeep + "}",
                                                       "{\"type\":\"log\"," + std::string(kAt) +
                                                           ",\"data\":{\"level\":\"info\",\"message\":\"still here\"}}"}));
    for (std::vector<std::string> cmd : {std::vector<std::string>{"status"}, {"connect", "DE"}, {"login", "--no-browser"},
                                         {"locations"}}) {
        auto out = Kvctl(at(*server, cmd));
        EXPECT_EQ(out.status, 1) << cmd[0] << ": " << out.err;
        EXPECT_NE(out.err.find("JSON nested deeper than 64 levels"), std::string::npos) << cmd[0] << ": " << out.err;
    }
    auto watch = Kvctl(at(*server, {"watch"}));
    EXPECT_EQ(watch.status, 0) << watch.err;
    EXPECT_NE(watch.out.find("still here"), std::string::npos) << watch.out;
}

// A reply of gigabytes: read up to the limit, then refused.
TEST(HostileReplies, AnEndlessReplyIsTooLarge) {
    auto server = ScriptServer::Unix([](const ScriptRequest&, ScriptReply& w) {
        w.Send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1800000000\r\n\r\n");
        for (int i = 0; i < 16 && !w.WaitClientGone(0ms); ++i) w.Send(std::string(1 << 20, ' '));
        w.WaitClientGone(5s);
        w.Close();
    });
    auto out = Kvctl(at(*server, {"status"}));
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, "\n  x Reply too large (over 4 MiB)\n\n");
}

// Text from the service (error messages, account names, log events) may carry escape sequences, carriage
// returns and bells; none of them reaches the terminal.
TEST(HostileReplies, ServiceTextCannotDriveTheTerminal) {
    const std::string evil = R"(\u001b]0;owned\u0007\u001b[2J\rfake)";
    auto status = ScriptServer::Unix(answering(
        R"({"state":"connected","country":"DE","country_name":")" + evil + R"(","stats":{},"authenticated":true,)"
        R"("account":{"id":"a","display_name":")" + evil + R"(","email":"x@y"},"last_error":")" + evil + R"("})",
        {"{\"type\":\"log\"," + std::string(kAt) + ",\"data\":{\"level\":\"warn\",\"message\":\"" + evil + "\"}}",
         "{\"type\":\"error\"," + std::string(kAt) + ",\"data\":{\"code\":\"x\",\"message\":\"" + evil + "\"}}"}));
    auto failing = ScriptServer::Unix([&](const ScriptRequest&, ScriptReply& w) {
        w.Reply(500, R"({"success":false,"error":{"code":"teapot","message":")" + evil + R"("}})");
    });
    Options terminal{.env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}, .terminal = true};
    for (auto [server, cmd] : {std::pair{status.get(), "status"}, std::pair{status.get(), "watch"},
                               std::pair{failing.get(), "status"}}) {
        for (const Options& o : {Options{}, terminal}) {
            auto out = Kvctl(at(*server, {cmd}), o);
            const std::string all = out.out + out.err;
            EXPECT_NE(all.find("fake"), std::string::npos) << cmd << ": " << all;
            EXPECT_EQ(all.find("\x1b]"), std::string::npos) << cmd << ": " << all;
            EXPECT_EQ(all.find("\x1b[2J"), std::string::npos) << cmd << ": " << all;
            EXPECT_EQ(all.find('\a'), std::string::npos) << cmd << ": " << all;
            EXPECT_EQ(all.find('\r'), std::string::npos) << cmd << ": " << all;  // a terminal's "\r\n" is undone
        }
    }
}

// kvctl hands the browser only a web page with a host, and shows the whole link, host included.
TEST(HostileReplies, OnlyWebPagesReachTheBrowser) {
    char tmpl[] = "/tmp/korvane-browser-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const fs::path dir = tmpl;
    std::ofstream(dir / "xdg-open") << "#!/bin/sh\necho \"$1\" >> " << (dir / "opened").string() << "\n";
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    for (std::string link : {"javascript:alert(1)", "file:///etc/passwd", "https:///device", "https://evil.example/device"}) {
        fs::remove(dir / "opened");
        auto server = ScriptServer::Unix([&](const ScriptRequest& r, ScriptReply& w) {
            if (r.method == "POST") {
                w.Reply(200, ok(R"({"user_code":"ABCD1234","verification_uri":")" + link +
                                R"(","expires_at":"2099-01-01T00:00:00Z","interval_seconds":5})"));
            } else {
                w.Reply(200, ok(R"({"status":"approved","account":{"id":"a","display_name":"Alex"}})"));
            }
        });
        auto out = Kvctl(at(*server, {"login"}), {.env = {{"PATH", dir.string() + ":/usr/bin:/bin"}}});
        EXPECT_EQ(out.status, 0) << link << ": " << out.err;
        EXPECT_NE(out.out.find("    " + link + "\n"), std::string::npos) << out.out;
        // The handler runs detached, so it may still be starting when kvctl ends; a refused link never
        // gets that far (kvctl starts nothing), so there is nothing to wait for then.
        const bool page = link.starts_with("https://evil");
        auto opened = [&] {
            std::string line;
            std::ifstream in(dir / "opened");
            std::getline(in, line);
            return line;
        };
        for (int i = 0; i < 250 && page && opened().empty(); ++i) std::this_thread::sleep_for(20ms);
        EXPECT_EQ(opened(), page ? link : "") << link;
    }
    fs::remove_all(dir);
}

// A preferences file nested a hundred thousand levels deep crashed the desktop application at every start;
// now it reads as no preferences at all.
TEST(HostileReplies, ADeeplyNestedPreferencesFileIsIgnored) {
    char tmpl[] = "/tmp/korvane-prefs-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const std::string prefs = std::string(tmpl) + "/gui.json";
    std::ofstream(prefs) << "{\"seen_onboarding\":true,\"locations\":" << kDeep << "}";
    const std::string cmd = std::string(getenv("KORVANE_BIN")) + "/korvane-trace --endpoint unix:" + tmpl +
                            "/none.sock --prefs " + prefs + " > " + tmpl + "/out 2>&1";
    FILE* in = ::popen(cmd.c_str(), "w");
    ASSERT_NE(in, nullptr);
    std::fputs("sleep 0.2\n", in);
    int status = ::pclose(in);
    std::ifstream out(std::string(tmpl) + "/out");
    std::string first;
    std::getline(out, first);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << first;
    EXPECT_EQ(WEXITSTATUS(status), 0) << first;
    EXPECT_TRUE(first.starts_with("route=splash")) << first;
    fs::remove_all(tmpl);
}

}  // namespace
}  // namespace korvane
