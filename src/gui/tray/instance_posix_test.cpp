// The single-instance lock and socket, in a private directory of the test's own.
#include "gui/tray/instance.h"

#include "support/eventually.h"
#include "support/other_user.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace korvane;
using namespace korvane::gui;
using namespace std::chrono_literals;

namespace {

// Polls check until it holds or limit (five seconds by default) runs out; handlers run on other
// tasks, so their effects are awaited rather than read at once.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = 5s) {
    return testsupport::Eventually(check, limit);
}

// What a peer gets back for raw bytes sent to the socket in dir: the listener's whole answer.
std::string talk(const std::string& dir, const std::string& bytes) {
    // Uses the raw socket path rather than sendInstance so that any bytes, malformed ones
    // included, reach the listener unaltered.
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir + "/korvane-gui.sock";
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return "connect failed";
    }
    (void)::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[64];
    // Reads until the listener closes the connection; the three-second receive limit outlasts the
    // listener's one-second wait for a line, so a refused message such as "wake" without its
    // newline comes back as "" once the listener gives up.
    timeval tv{3, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) got.append(buf, size_t(n));
    ::close(s);
    return got;
}

class Instance : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp makes the directory with mode 0700, the private directory claimInstance
        // requires.
        char tmpl[] = "/tmp/korvane-instance-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // Releasing first joins running handlers and removes the socket before the directory goes,
        // and frees the process-wide instance for the next test.
        tray::releaseInstance();
        std::filesystem::remove_all(dir_);
    }
    tray::Handlers handlers() {
        // The counters are atomic because handlers run on task threads while the test thread reads
        // them.
        return {[this] { ++open_; }, [] {}, [this] { ++quit_; }};
    }

    std::string dir_;
    std::atomic<int> open_ = 0, quit_ = 0;
};

}  // namespace

TEST_F(Instance, FirstListensAndOthersWakeIt) {
    auto first = tray::claimInstance(dir_);
    ASSERT_TRUE(first) << first.error().Text();
    EXPECT_TRUE(*first);
    // Messages that come before the handlers wait for them.
    EXPECT_FALSE(tray::sendInstance(dir_, "wake")) << "the listener answers at once";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(open_, 0);
    tray::serveInstance(handlers());
    EXPECT_TRUE(eventually([&] { return open_ == 1; }));

    // A second process finds the lock taken. (A second claim in this process stands in for it: the lock
    // belongs to the open file, not to the process.)
    auto second = tray::claimInstance(dir_);
    ASSERT_TRUE(second) << second.error().Text();
    EXPECT_FALSE(*second);
    EXPECT_FALSE(tray::sendInstance(dir_, "wake"));
    EXPECT_TRUE(eventually([&] { return open_ == 2; }));
    EXPECT_FALSE(tray::sendInstance(dir_, "quit"));
    EXPECT_TRUE(eventually([&] { return quit_ == 1; }));

    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/korvane-gui.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    tray::releaseInstance();
    EXPECT_NE(::access((dir_ + "/korvane-gui.sock").c_str(), F_OK), 0) << "the socket is removed on release";
    // sendInstance retries a missing socket for a second before failing, so this check takes about
    // that long.
    EXPECT_TRUE(tray::sendInstance(dir_, "wake")) << "nobody listens any more";
}

TEST_F(Instance, GarbageIsRefusedAndTheListenerGoesOn) {
    ASSERT_TRUE(tray::claimInstance(dir_).value());
    tray::serveInstance(handlers());
    // Each is refused: no line, a wrong word, no newline, a second line, wrong case, extra words,
    // a line far over 64 bytes, and a NUL inside the word, kept by the explicit length 6.
    const std::string garbage[] = {"",
                                   "wak\n",
                                   "wake",
                                   "wake\nwake\n",
                                   "WAKE\n",
                                   "quit now\n",
                                   std::string(10000, 'x') + "\n",
                                   std::string("wa\0ke\n", 6)};
    for (const std::string& g : garbage) EXPECT_EQ(talk(dir_, g), "") << g.substr(0, 20);
    EXPECT_EQ(talk(dir_, "wake\n"), "ok\n");
    EXPECT_TRUE(eventually([&] { return open_ == 1; }));
    // The pause catches any refused message that might still have run a handler late.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(open_, 1);
    EXPECT_EQ(quit_, 0);
}

TEST_F(Instance, AnotherUsersMessageIsRefused) {
    if (auto why = testsupport::CannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(tray::claimInstance(dir_).value());
    tray::serveInstance(handlers());
    // Open the way for the neighbour, as a careless directory would: only the peer check is left.
    ::chmod(dir_.c_str(), 0711);
    ::chmod((dir_ + "/korvane-gui.sock").c_str(), 0666);
    auto pid = testsupport::ForkAs(testsupport::kNobody, [&] {
        std::string got = talk(dir_, "wake\n");
        // Exit 0 only when the connection got through and the listener closed it without an
        // answer; a failed connect (3) would leave the peer check untested.
        return got == "connect failed" ? 3 : got.empty() ? 0 : 1;
    });
    ASSERT_TRUE(pid) << pid.error().Text();
    EXPECT_EQ(testsupport::WaitChild(*pid, 10s), 0) << "the neighbour's message was not refused";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(open_, 0);
    EXPECT_EQ(talk(dir_, "wake\n"), "ok\n");
    EXPECT_TRUE(eventually([&] { return open_ == 1; }));
}

TEST_F(Instance, AKilledFirstInstanceLeavesNothingInTheWay) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Claims, then dies without a word: the socket file stays behind, the lock goes with the process.
        auto first = tray::claimInstance(dir_);
        ::_exit(first && *first ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::access((dir_ + "/korvane-gui.sock").c_str(), F_OK), 0) << "the socket was left behind";
    // The child's _exit skipped the destructor that unlinks the socket; claimInstance removes the
    // stale file before binding its own.
    auto next = tray::claimInstance(dir_);
    ASSERT_TRUE(next) << next.error().Text();
    EXPECT_TRUE(*next);
    tray::serveInstance(handlers());
    EXPECT_FALSE(tray::sendInstance(dir_, "wake"));
    EXPECT_TRUE(eventually([&] { return open_ == 1; }));
}

TEST(InstanceDir, PathTooLongIsAnError) {
    // The socket path, "/tmp/" plus 120 bytes plus "/korvane-gui.sock", is 142 bytes, beyond
    // sun_path; the error comes from the address check before the missing directory is touched.
    std::string dir = "/tmp/" + std::string(120, 'd');
    auto r = tray::claimInstance(dir);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Text().starts_with("instance socket path too long")) << r.error().Text();
}
