// Another user on the same computer (uid 65534 here) who gets to a user's runtime directory first. Without
// XDG_RUNTIME_DIR it is /tmp/korvane-<uid>, a name anyone can create: the neighbour could then serve a fake
// service to that user's programs (and hand out a sign-in link of its choice), or wait for the user's
// service to listen in a directory the neighbour controls. Both programs now refuse such a directory.
//
// The victim is a second uid of its own (not the uid running the tests), so nothing here touches the real
// /tmp/korvane-<uid> of anyone on this computer.
#include "support/other_user.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::kNobody;

// Fixed for the life of the test program (children forked from it included).
uid_t victimUid() {
    static const uid_t uid = 200000 + static_cast<uid_t>(::getpid() % 100000);
    return uid;
}

std::string squatted() { return "/tmp/korvane-" + std::to_string(victimUid()); }

// The neighbour, as uid 65534: makes the victim's runtime directory its own and, with `serve`, answers
// whoever connects there as if it were the service. Stop() ends it and tells how many came.
class Neighbour {
public:
    explicit Neighbour(bool serve) {
        fs::remove_all(squatted());
        (void)victimUid();  // settled before the fork
        if (::pipe(stop_) != 0 || ::pipe(ready_) != 0) return;
        auto pid = testsupport::ForkAs(kNobody, [&] { return run(serve); });
        if (!pid) return;
        pid_ = *pid;
        ::close(stop_[0]);
        ::close(ready_[1]);
        char c;
        ok_ = ::read(ready_[0], &c, 1) == 1;
    }
    ~Neighbour() {
        Stop();
        fs::remove_all(squatted());
    }
    bool Ready() const { return ok_; }
    // Ends the neighbour; the connections it got.
    int Stop() {
        if (pid_ < 0) return visits_;
        ::close(stop_[1]);
        visits_ = testsupport::WaitChild(pid_, 10s);
        pid_ = -1;
        return visits_;
    }

private:
    int run(bool serve) {
        ::close(stop_[1]);
        ::close(ready_[0]);
        ::signal(SIGPIPE, SIG_IGN);  // a visitor that hangs up early still counts
        const std::string dir = squatted();
        // Open to all, so the victim's programs could even create files in it.
        if (::mkdir(dir.c_str(), 0700) != 0 || ::chmod(dir.c_str(), 0777) != 0) return 100;
        int listener = -1;
        if (serve) {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, (dir + "/korvaned.sock").c_str(), sizeof a.sun_path - 1);
            if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 8) != 0) return 101;
            ::chmod(a.sun_path, 0777);
        }
        (void)!::write(ready_[1], "r", 1);
        int visits = 0;
        for (;;) {
            pollfd fds[2] = {{stop_[0], POLLIN, 0}, {listener, POLLIN, 0}};
            if (::poll(fds, serve ? 2 : 1, -1) < 0) continue;
            if (fds[0].revents) return visits;
            int c = ::accept(listener, nullptr, nullptr);
            if (c < 0) continue;
            ++visits;
            char buf[4096];
            (void)!::read(c, buf, sizeof buf);
            const char reply[] =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 61\r\nConnection: close\r\n\r\n"
                R"({"success":true,"data":{"state":"connected","country":"DE"}})";
            (void)!::write(c, reply, sizeof reply - 1);
            ::close(c);
        }
    }

    pid_t pid_ = -1;
    int stop_[2] = {-1, -1}, ready_[2] = {-1, -1};
    bool ok_ = false;
    int visits_ = -1;
};

// What the victim's programs see: no runtime directory of their own, no overrides.
std::vector<std::string> victimEnv(const std::string& home) {
    return {"PATH=/usr/bin:/bin", "HOME=" + home, "LANG=C", "XDG_CONFIG_HOME=" + home + "/config",
            "XDG_STATE_HOME=" + home + "/state"};
}

std::string expectedRefusal() {
    return "nsafe directory " + squatted() + ": it belongs to uid 65534, not to this user (uid " +
           std::to_string(victimUid()) + ")";
}

class Neighbours : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = testsupport::CannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
        if (fs::exists("/run/korvane/korvaned.sock")) {
            GTEST_SKIP() << "a system service listens at /run/korvane/korvaned.sock and would answer first";
        }
        char tmpl[] = "/tmp/korvane-victim-XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        home_ = tmpl;
        ASSERT_EQ(::chown(home_.c_str(), victimUid(), victimUid()), 0);
    }
    void TearDown() override {
        if (!home_.empty()) fs::remove_all(home_);
    }
    std::string home_;
};

TEST_F(Neighbours, KvctlDoesNotTalkToAServiceInASquattedDirectory) {
    Neighbour n(/*serve=*/true);
    ASSERT_TRUE(n.Ready());
    auto run = testsupport::RunAs(victimUid(), testsupport::KorvaneBinary("kvctl"), {"status"}, victimEnv(home_));
    ASSERT_TRUE(run) << run.error().Text();
    auto debug = testsupport::RunAs(victimUid(), testsupport::KorvaneBinary("kvctl"), {"debug"}, victimEnv(home_));
    ASSERT_TRUE(debug) << debug.error().Text();
    EXPECT_EQ(n.Stop(), 0) << "kvctl connected to the neighbour's service:\n" << run->output << debug->output;
    EXPECT_NE(debug->output.find("unix:" + squatted() + "/korvaned.sock  (unsafe directory)"), std::string::npos)
        << debug->output;
    EXPECT_EQ(run->status, 1) << run->output;
    EXPECT_NE(run->output.find(expectedRefusal()), std::string::npos) << run->output;
    EXPECT_NE(run->output.find("Remove it, or set XDG_RUNTIME_DIR to a directory only you can write to."),
              std::string::npos)
        << run->output;
}

TEST_F(Neighbours, TheServiceDoesNotListenInASquattedDirectory) {
    Neighbour n(/*serve=*/false);
    ASSERT_TRUE(n.Ready());
    auto run = testsupport::RunAs(victimUid(), testsupport::SimProcess::Binary(), {"--seed", "1"}, victimEnv(home_),
                                  15s);
    ASSERT_TRUE(run) << run.error().Text();
    EXPECT_EQ(run->status, 1) << run->output;
    EXPECT_NE(run->output.find(expectedRefusal()), std::string::npos) << run->output;
    EXPECT_FALSE(fs::exists(squatted() + "/korvaned.sock"));
}

// Where the directory is missing, the victim's own programs make it theirs, owner-only.
TEST_F(Neighbours, AMissingRuntimeDirectoryIsMadePrivate) {
    fs::remove_all(squatted());
    auto run = testsupport::RunAs(victimUid(), testsupport::KorvaneBinary("kvctl"), {"status"}, victimEnv(home_));
    ASSERT_TRUE(run) << run.error().Text();
    EXPECT_EQ(run->status, 2) << "nothing runs there yet: " << run->output;
    struct stat st {};
    ASSERT_EQ(::lstat(squatted().c_str(), &st), 0) << run->output;
    EXPECT_EQ(st.st_uid, victimUid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    fs::remove_all(squatted());
}

}  // namespace
}  // namespace korvane
