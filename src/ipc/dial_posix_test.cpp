/*
 * Tests DialContext on Unix-like systems against script servers that accept connections and never
 * answer. It covers successful unix and tcp dials, the shape and text of a failed dial, a context
 * cancelled before dialling, and a socket whose file permissions shut out the calling user.
 */
#include "ipc/dial.h"

#include "ipc/testing/script_server.h"
#include "support/other_user.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvane::ipc {
namespace {

using namespace std::chrono_literals;

// The script writes no reply, so these servers only accept, which is all a dial needs.
testing::Script silent() {
    return [](const testing::ScriptRequest&, testing::ScriptReply&) {};
}

TEST(DialContext, OpensAndClassifiesFailures) {
    auto server = testing::ScriptServer::Unix(silent());
    auto tcp = testing::ScriptServer::TCP(silent());
    auto ctx = base::Background();
    // The port is cut at the last colon and keeps that colon, for example ":54321". So "localhost"
    // + port is "localhost:54321", and the final case dials ":54321", with no host at all.
    auto port = tcp->Endpoint().addr.substr(tcp->Endpoint().addr.rfind(':'));
    for (auto [scheme, addr] : {std::pair{"unix", server->Path()}, {"tcp", tcp->Endpoint().addr},
                                {"tcp", "localhost" + port}, {"tcp", port}}) {
        auto conn = DialContext(ctx, scheme, addr);
        EXPECT_TRUE(conn) << scheme << " " << addr << ": " << conn.error().Text();
    }

    auto missing = DialContext(ctx, "unix", "/nonexistent/k.sock");
    ASSERT_FALSE(missing);
    auto* op = base::As<OpError>(missing.error());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Op, "dial");
    EXPECT_EQ(missing.error().Text(), "dial unix /nonexistent/k.sock: connect: no such file or directory");
    EXPECT_FALSE(IsAccessDenied(missing.error()));

    // These have no port, a port that is not a number, or a host that is neither numeric nor
    // localhost. Each must fail as an OpError whose op is "dial".
    for (auto addr : {"127.0.0.1", "127.0.0.1:x", "example.com:80"}) {
        auto bad = DialContext(ctx, "tcp", addr);
        ASSERT_FALSE(bad) << addr;
        ASSERT_NE(base::As<OpError>(bad.error()), nullptr) << addr;
        EXPECT_EQ(base::As<OpError>(bad.error())->Op, "dial") << addr;
    }
}

TEST(DialContext, EndedContextFailsWithItsError) {
    auto server = testing::ScriptServer::Unix(silent());
    auto [ctx, cancel] = base::WithCancel(base::Background());
    // The context is cancelled before the dial starts, so the result must be the context's own
    // error, not an OpError.
    cancel();
    auto conn = DialContext(ctx, "unix", server->Path());
    ASSERT_FALSE(conn);
    EXPECT_TRUE(base::Is(conn.error(), base::Canceled));
}

// A socket that refuses this user. Root passes any file permission, so as root the dial runs in a child
// process that has dropped to the unprivileged user "nobody" (uid/gid 65534); as another user it runs here.
TEST(DialContext, SocketThatRefusesThisUserIsAccessDenied) {
    auto server = testing::ScriptServer::Unix(silent());
    // Only the owner may read and write the socket file, so another user's connect is refused.
    std::filesystem::permissions(server->Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto denied = [&] {
        auto conn = DialContext(base::Background(), "unix", server->Path());
        return !conn && IsAccessDenied(conn.error());
    };
    // A non-empty answer from CannotSwitchUser means no switch to another user is possible, and
    // the check runs in this process.
    if (!testsupport::CannotSwitchUser().empty()) {
        EXPECT_TRUE(denied());
        return;
    }
    auto child = testsupport::ForkAs(testsupport::kNobody, [&] { return denied() ? 0 : 1; });
    ASSERT_TRUE(child) << child.error().Text();
    // The child exits 0 when the refusal is classified as access denied and 1 when it is not.
    EXPECT_EQ(testsupport::WaitChild(*child, 10s), 0)
        << "1: not classified as access denied; 125: could not drop privileges";
}

}  // namespace
}  // namespace korvane::ipc
