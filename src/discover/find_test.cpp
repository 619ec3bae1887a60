/*
 * Tests discovery against real sockets in temporary directories. find runs with chosen probers and
 * guards, Vet with directories of different modes and owners, and refusals through socket
 * permissions; when running as root the test re-runs itself as nobody. Probe cancellation is
 * tested against a loopback listener whose handshakes stall, and the public Find and Reachable
 * against layouts taken from the environment. Layouts come from layoutAt, and fallbackLayout
 * stands in for paths::Default so that results for explicit endpoints can be compared.
 */
#include "discover/find.h"

#include "discover/testing.h"
#include "ipc/errors.h"
#include "platform/privatedir.h"
#include "support/other_user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace korvane::discover {
namespace {

using testing::StuckTCP;
using testing::TempDir;
using testing::UnixSocket;

// Fills only Endpoint, Source and a StateDir derived from the source; the tests compare whole
// layouts against the candidates they passed in.
paths::Layout layoutAt(std::string endpoint, std::string source) {
    paths::Layout l;
    l.Endpoint = std::move(endpoint);
    l.Source = std::move(source);
    l.StateDir = "/state/" + l.Source;
    return l;
}

paths::Layout fallbackLayout() { return layoutAt("unix:/fallback.sock", "user"); }

TEST(Find, NamedEndpointIsParsedNotProbed) {
    // Fails the test if it is ever called, which shows that a named endpoint returns without
    // connecting.
    const Prober never = [](const base::Context&, std::string_view, std::string_view) {
        ADD_FAILURE() << "probed a named endpoint";
        return base::Error();
    };
    // The candidate list is ignored for a named endpoint, and Tried holds the given text exactly.
    auto f = find(base::Background(), "tcp://127.0.0.1:1", {layoutAt("unix:/x", "system")}, fallbackLayout, never);
    ASSERT_TRUE(f) << f.error().Text();
    EXPECT_EQ(f->Endpoint, (ipc::Endpoint{"tcp", "127.0.0.1:1"}));
    EXPECT_EQ(f->Layout, fallbackLayout());
    EXPECT_EQ(f->Tried, std::vector<std::string>{"tcp://127.0.0.1:1"});

    // Scheme matching is case-sensitive: "TCP" fails with the parse error itself, which does not
    // wrap ErrUnreachable.
    auto bad = find(base::Background(), "TCP:host:1", {}, fallbackLayout, never);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Text(), R"(unsupported endpoint scheme "TCP")");
    EXPECT_FALSE(base::Is(bad.error(), ipc::ErrUnreachable));
}

// Two candidates over real sockets: one listening, one bound but not listening, one missing.
TEST(Find, FirstAnsweringCandidate) {
    TempDir dir;
    UnixSocket live(dir / "live.sock");
    // Bound but not listening, so a connect here is refused and discovery moves on to the next
    // candidate.
    UnixSocket dead(dir / "dead.sock", /*listening=*/false);
    const std::string L = "unix:" + (dir / "live.sock"), D = "unix:" + (dir / "dead.sock"),
                      A = "unix:" + (dir / "absent.sock");
    struct Case {
        const char* name;
        std::string system, user;
        int chosen;  // 0 system, 1 user, -1 error
        std::string want;  // the error text, or the tried texts joined by ", "
    };
    // "both unparsable" yields "(tried )" because unparsable endpoints are skipped before they are
    // added to Tried, so the join is empty; "npipe:korvaned" parses and is listed, but its probe
    // fails here.
    const Case cases[] = {
        {"system answers", L, A, 0, L},
        {"system absent, user answers", A, L, 1, A + ", " + L},
        {"system refuses connections, user answers", D, L, 1, D + ", " + L},
        {"both absent", A, D, -1, "korvaned is not reachable (tried " + A + ", " + D + ")"},
        {"unparsable system skipped", "bogus", L, 1, L},
        {"both unparsable", "bogus", "", -1, "korvaned is not reachable (tried )"},
        {"named pipe here counts as absent", "npipe:korvaned", A, -1,
         "korvaned is not reachable (tried npipe:korvaned, " + A + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<paths::Layout> cands = {layoutAt(c.system, "system"), layoutAt(c.user, "user")};
        // No guard is passed, so Vet does not run and only the prober decides.
        auto f = find(base::Background(), "", cands, fallbackLayout, probe);
        if (c.chosen < 0) {
            ASSERT_FALSE(f);
            EXPECT_EQ(f.error().Text(), c.want);
            // Every failing case here comes from absence or a refused connect; none is refused by
            // permissions, so none wraps ErrAccessDenied.
            EXPECT_TRUE(base::Is(f.error(), ipc::ErrUnreachable));
            EXPECT_FALSE(base::Is(f.error(), ErrAccessDenied));
            continue;
        }
        ASSERT_TRUE(f) << f.error().Text();
        EXPECT_EQ(f->Layout, cands[c.chosen]);
        EXPECT_EQ(f->Endpoint.String(), cands[c.chosen].Endpoint);
        EXPECT_EQ(fmt::format("{}", fmt::join(f->Tried, ", ")), c.want);
    }
}

// The user's runtime directory may have been created by someone else first (the /tmp fallback): then its
// socket is never connected to, and the reason is the error.
TEST(Find, UserRuntimeDirectoryMustBeThisUsersAlone) {
    TempDir dir;
    // Each directory gets a listening socket, and only mode and owner differ between them, so any
    // rejection comes from Vet and not from the socket.
    auto place = [&](const std::string& name, unsigned mode, bool listen) {
        std::filesystem::create_directory(dir.path / name);
        std::filesystem::permissions(dir.path / name, std::filesystem::perms(mode));
        auto l = layoutAt("unix:" + (dir / name) + "/korvaned.sock", "user");
        l.RuntimeDir = dir / name;
        return std::pair{l, listen ? std::make_unique<UnixSocket>(dir / name + "/korvaned.sock") : nullptr};
    };
    auto [own, ownSock] = place("own", 0700, true);
    auto [open, openSock] = place("open", 0777, true);
    auto [theirs, theirsSock] = place("theirs", 0755, true);
    // Only root can give a directory to another uid, so the "theirs" case runs only as root.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    }
    paths::Layout missing = layoutAt("unix:" + (dir / "missing") + "/korvaned.sock", "user");
    missing.RuntimeDir = dir / "missing";
    // A system-source copy of the world-writable layout: Vet checks only user layouts, so this one
    // is probed and its socket answers.
    paths::Layout system = open;
    system.Source = "system";

    std::vector<std::string> probed;
    // Records each probed address so the test can show that a rejected layout was never connected
    // to.
    const Prober counting = [&](const base::Context& ctx, std::string_view scheme, std::string_view addr) {
        probed.emplace_back(addr);
        return probe(ctx, scheme, addr);
    };
    auto run = [&](std::vector<paths::Layout> cands) {
        probed.clear();
        return find(base::Background(), "", cands, fallbackLayout, counting, Vet);
    };

    auto ok = run({own});
    ASSERT_TRUE(ok) << ok.error().Text();
    // The open layout comes first but is rejected without a connect, and discovery goes on to own,
    // so probed holds own's socket alone.
    auto squatted = run({open, own});
    ASSERT_TRUE(squatted) << squatted.error().Text();
    EXPECT_EQ(squatted->Layout, own);
    EXPECT_EQ(probed, std::vector<std::string>{dir / "own/korvaned.sock"}) << "the open directory was connected to";

    // With the open layout as the only candidate, the unsafe-directory error outranks plain
    // unreachability, and no probe runs.
    auto refused = run({open});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(base::Is(refused.error(), platform::ErrUnsafeDir)) << refused.error().Text();
    EXPECT_EQ(refused.error().Text(), "unsafe directory " + (dir / "open") + ": it is writable by other users (mode 0777)");
    EXPECT_TRUE(probed.empty());
    if (root) {
        auto other = run({theirs});
        ASSERT_FALSE(other);
        EXPECT_EQ(other.error().Text(),
                  "unsafe directory " + (dir / "theirs") + ": it belongs to uid 65534, not to this user (uid 0)");
        EXPECT_TRUE(probed.empty());
    }

    // Missing: made this user's own (0700) before anyone else can, then simply nothing answers there.
    auto none = run({missing});
    // EnsurePrivateDir creates the missing directory, then the probe finds nothing listening, so
    // the error is unreachability.
    ASSERT_FALSE(none);
    EXPECT_TRUE(base::Is(none.error(), ipc::ErrUnreachable)) << none.error().Text();
    // symlink_status, so a symlink standing in the place would not pass as the directory.
    auto st = std::filesystem::symlink_status(dir.path / "missing");
    ASSERT_TRUE(std::filesystem::is_directory(st));
    EXPECT_EQ(st.permissions() & std::filesystem::perms::mask, std::filesystem::perms::owner_all);

    // The system's own directories are not this user's to judge.
    auto sys = run({system});
    ASSERT_TRUE(sys) << sys.error().Text();
}

// Sockets whose permissions refuse this user. Root passes every permission check, so as root the test
// runs (a reachable copy of) itself again as the unprivileged user "nobody" against sockets set up here.
constexpr const char* kDeniedDirVar = "KORVANE_TEST_DENIED_DIR";

// Expects dir to hold a permissionless denied.sock and a listening live.sock; absent.sock is never
// created. A refusal outranks absence in either order, and the message names the first refusing
// endpoint.
void expectAccessDenied(const std::string& dir) {
    const std::string denied = "unix:" + dir + "/denied.sock", live = "unix:" + dir + "/live.sock",
                      absent = "unix:" + dir + "/absent.sock";
    auto run = [](std::string a, std::string b) {
        return find(base::Background(), "", {layoutAt(a, "system"), layoutAt(b, "user")}, fallbackLayout, probe);
    };
    // A refusing first candidate is passed over when a later one answers, and Tried still lists
    // both.
    auto ok = run(denied, live);
    ASSERT_TRUE(ok) << ok.error().Text();
    EXPECT_EQ(ok->Endpoint.String(), live);
    EXPECT_EQ(ok->Tried, (std::vector<std::string>{denied, live}));

    for (auto [a, b] : {std::pair{denied, absent}, std::pair{absent, denied}, std::pair{denied, denied}}) {
        auto f = run(a, b);
        ASSERT_FALSE(f);
        EXPECT_EQ(f.error().Text(), "korvaned is running but refused this user (" + denied + ")");
        EXPECT_TRUE(base::Is(f.error(), ErrAccessDenied));
        EXPECT_FALSE(base::Is(f.error(), ipc::ErrUnreachable));
    }
}

TEST(Find, RefusedByPermissions) {
    // The child run only checks the sockets its parent set up, found through this variable.
    if (const char* shared = std::getenv(kDeniedDirVar)) {  // the unprivileged run started below
        expectAccessDenied(shared);
        return;
    }
    TempDir dir;
    UnixSocket denied(dir / "denied.sock"), live(dir / "live.sock");
    // Connecting to a unix socket needs write permission on it, so with none every non-root user
    // is refused.
    std::filesystem::permissions(dir.path / "denied.sock", std::filesystem::perms::none);
    if (::geteuid() != 0) {
        expectAccessDenied(dir.path.string());
        return;
    }
    // The unprivileged child must reach the sockets: others may traverse the directory and connect
    // to live.sock, while denied.sock stays closed to them.
    std::filesystem::permissions(dir.path, std::filesystem::perms(0755));
    std::filesystem::permissions(dir.path / "live.sock", std::filesystem::perms::all);
    auto env = testsupport::CurrentEnv();
    env.push_back(std::string(kDeniedDirVar) + "=" + dir.path.string());
    // Re-runs this test binary, limited to this one test; a status of 0 means every expectation
    // held in the child.
    auto run = testsupport::RunAs(testsupport::kNobody, std::filesystem::read_symlink("/proc/self/exe").string(),
                                  {"--gtest_filter=Find.RefusedByPermissions"}, env);
    ASSERT_TRUE(run) << run.error().Text();
    EXPECT_EQ(run->status, 0) << "the run as nobody failed (125: could not drop privileges, 127: exec)\n"
                              << run->output;
}

TEST(Probe, EndsWithTheContext) {
    StuckTCP stuck;
    if (!stuck.ok()) GTEST_SKIP() << "this loopback completes every handshake; no connect stays pending";

    // Cancelled from another thread once the connect is under way.
    auto [ctx, cancel] = base::WithCancel(base::Background());
    // The baseline of pending handshakes; the canceller waits until the count rises above it,
    // which shows that the probe's connect is in progress.
    const int before = stuck.Pending();
    std::atomic<bool> dialling{false};
    std::jthread canceller([&, cancel = cancel](std::stop_token stop) {
        while (!stop.stop_requested() && stuck.Pending() <= before) std::this_thread::yield();
        // False when the probe returned before its connect was seen; cancel() still runs then, but
        // after the probe has finished.
        dialling = !stop.stop_requested();
        cancel();
    });
    base::Error err = probe(ctx, "tcp", stuck.addr());
    canceller.request_stop();
    canceller.join();
    ASSERT_TRUE(dialling) << "the probe ended before its connect was seen: " << err.Text();
    // The probe's own 500 ms deadline would give DeadlineExceeded, so Canceled shows that the
    // parent's cancellation reached the dial.
    EXPECT_TRUE(base::Is(err, base::Canceled)) << err.Text();
    EXPECT_EQ(err.Text(), "dial tcp " + stuck.addr() + ": context canceled");

    // Cancelled before it starts: nothing is dialled at all.
    const int idle = stuck.Pending();
    // Already cancelled, so the probe must fail without starting a handshake and the pending count
    // stays at idle.
    auto [done, end] = base::WithCancel(base::Background());
    end();
    err = probe(done, "tcp", stuck.addr());
    EXPECT_TRUE(base::Is(err, base::Canceled)) << err.Text();
    EXPECT_EQ(stuck.Pending(), idle);

    // Left alone, the probe's own deadline ends it.
    err = probe(base::Background(), "tcp", stuck.addr());
    // With nothing cancelled, only kProbeTimeout ends the stalled connect.
    EXPECT_TRUE(base::Is(err, base::DeadlineExceeded)) << err.Text();
}

// Once the context ends, the remaining candidates fail at once, even one that would answer.
TEST(Find, CancelledWhileProbing) {
    TempDir dir;
    UnixSocket live(dir / "live.sock");
    const std::string L = "unix:" + (dir / "live.sock");
    StuckTCP stuck;
    // Without a stalling listener the first candidate is an absent socket and cancellation happens
    // before find starts; both paths must give the same error.
    const std::string first = stuck.ok() ? "tcp:" + stuck.addr() : "unix:" + (dir / "absent.sock");

    auto [ctx, cancel] = base::WithCancel(base::Background());
    // With a pending first connect, cancel during it; otherwise before Find starts.
    std::jthread canceller;
    if (stuck.ok()) {
        // 50 ms falls inside the first probe's 500 ms window while its connect is pending.
        canceller = std::jthread([cancel = cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            cancel();
        });
    } else {
        cancel();
    }
    auto f = find(ctx, "", {layoutAt(first, "system"), layoutAt(L, "user")}, fallbackLayout, probe);
    ASSERT_FALSE(f);
    // live.sock would answer, but the cancelled context fails its probe too, so the error lists
    // both candidates as unreachable.
    EXPECT_EQ(f.error().Text(), "korvaned is not reachable (tried " + first + ", " + L + ")");
    EXPECT_TRUE(base::Is(f.error(), ipc::ErrUnreachable));
}

TEST(Reachable, ParsesAndProbes) {
    TempDir dir;
    UnixSocket live(dir / "live.sock");
    EXPECT_TRUE(Reachable(base::Background(), dir / "live.sock"));
    EXPECT_TRUE(Reachable(base::Background(), "unix://" + (dir / "live.sock")));
    EXPECT_FALSE(Reachable(base::Background(), "unix:" + (dir / "absent.sock")));
    EXPECT_FALSE(Reachable(base::Background(), "nonsense"));
}

// With no flag and no overrides, a service listening in the user's runtime directory is found through the
// user layout.
TEST(Find, UserLayoutWithoutFlags) {
    TempDir dir;
    // Clears overrides so that the candidates come from XDG_RUNTIME_DIR and the defaults; the
    // environment is process-wide, so XDG_RUNTIME_DIR is unset again right after Find.
    for (const char* v : {"KORVANE_ROOT", "KORVANE_ENDPOINT", "KORVANE_CONFIG", "KORVANE_STATE_DIR",
                          "KORVANE_LOG_DIR"}) {
        ::unsetenv(v);
    }
    ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    std::filesystem::create_directory(dir.path / "korvane");
    UnixSocket live(dir / "korvane/korvaned.sock");

    auto f = Find(base::Background(), "");
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(f) << f.error().Text();
    EXPECT_EQ(f->Endpoint, (ipc::Endpoint{"unix", dir / "korvane/korvaned.sock"}));
    EXPECT_EQ(f->Layout.Source, "user");
    EXPECT_EQ(f->Tried.back(), "unix:" + (dir / "korvane/korvaned.sock"));
    // The system layout's fixed endpoint is tried first, and the test expects nothing to answer
    // there.
    EXPECT_EQ(f->Tried.front(), "unix:/run/korvane/korvaned.sock");
}

// Find can hand over the connection it made to the endpoint it returns, with the results of Find itself.
TEST(Find, HandsOverTheConnectionItMade) {
    // With KORVANE_ROOT pointing into the temporary directory, the test expects a candidate
    // endpoint at run/korvaned.sock under it.
    TempDir dir;
    ::setenv("KORVANE_ROOT", dir.path.c_str(), 1);
    const base::Context ctx = base::Background();
    std::optional<ipc::Conn> open;

    auto none = Find(ctx, "", open);
    ASSERT_FALSE(none);
    EXPECT_FALSE(open);
    // The three-argument form must fail with exactly the two-argument form's text.
    EXPECT_EQ(none.error().Text(), Find(ctx, "").error().Text());

    std::filesystem::create_directory(dir.path / "run");
    UnixSocket live(dir / "run/korvaned.sock");
    auto f = Find(ctx, "", open);
    ASSERT_TRUE(f) << f.error().Text();
    EXPECT_TRUE(open) << "the probe's connection is kept";
    // These comparison calls connect on their own and close their connections on return, leaving
    // open untouched.
    EXPECT_EQ(f->Endpoint, Find(ctx, "")->Endpoint);
    EXPECT_EQ(f->Tried, Find(ctx, "")->Tried);

    // open still holds the connection from the previous call; the named call must empty it.
    auto named = Find(ctx, "unix:" + (dir / "run/korvaned.sock"), open);
    ::unsetenv("KORVANE_ROOT");
    ASSERT_TRUE(named);
    EXPECT_FALSE(open) << "a named endpoint is not connected to";
}

}  // namespace
}  // namespace korvane::discover
