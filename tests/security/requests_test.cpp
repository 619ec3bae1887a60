// Hostile requests against the development service: bodies built to crash it or make it write without
// bound, clients that never finish or never read, links planted where it writes, and failures in the
// middle of a change. Each case once took the service down or cost it without limit.
#include "ipc/client.h"
#include "ipc/config.h"
#include "ipc/json.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::SimConfig;
using testsupport::SimProcess;

std::unique_ptr<SimProcess> start(SimConfig cfg = {}) {
    auto sim = SimProcess::Start(std::move(cfg));
    if (!sim) ADD_FAILURE() << sim.error().Text();
    return sim ? std::move(*sim) : nullptr;
}

// The error code of a reply body, or what it was instead.
std::string codeOf(const base::Result<sim::HttpResult>& r) {
    if (!r) return "(no reply: " + r.error().Text() + ")";
    auto env = ipc::DecodeEnvelope(r->body);
    if (!env || !env->Error) return "(not an error envelope: " + r->body.substr(0, 200) + ")";
    return env->Error->Code;
}

std::string nested(size_t depth, std::string_view open, std::string_view close) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += open;
    s += "1";
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

// A connected socket, closed with the object.
struct Sock {
    int fd = -1;
    Sock() = default;
    Sock(Sock&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Sock& operator=(Sock&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Sock() {
        if (fd >= 0) ::close(fd);
    }
    void Send(std::string_view data) const { (void)!::send(fd, data.data(), data.size(), MSG_NOSIGNAL); }
    // Whether the service closed it (end of stream or reset) by `until`, reading and dropping anything.
    bool ClosedBy(std::chrono::steady_clock::time_point until) const {
        char buf[4096];
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
        }
        return false;
    }
};

// A connection to an address of the given family; a test failure when it cannot be made.
template <class Address>
Sock connectTo(int family, const Address& a, const std::string& name) {
    Sock s;
    s.fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "connect " << name;
    return s;
}

Sock tcpTo(const std::string& hostPort) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, hostPort.substr(0, hostPort.rfind(':')).c_str(), &a.sin_addr);
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(hostPort.substr(hostPort.rfind(':') + 1))));
    return connectTo(AF_INET, a, hostPort);
}

Sock unixTo(const std::string& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return connectTo(AF_UNIX, a, path);
}

// A document nested a hundred thousand levels (about 200 KB) used to overflow the stack when the
// configuration was copied; a smaller one nested a few thousand levels, indented on save, became a file of
// tens of megabytes. Both are refused now, and so is any body over the limit, with the file unchanged.
TEST(HostileRequests, DeepOrLargeBodiesAreBadRequests) {
    auto sim = start();
    ASSERT_TRUE(sim);
    const std::string config = sim->Root() + "/config.yaml";
    const auto sizeBefore = fs::file_size(config);
    struct Case {
        std::string name, body;
    } cases[] = {
        {"a depth bomb", "{\"vpn\":{\"x\":" + nested(100000, "[", "]") + "}}"},
        {"ten kilobytes nested two thousand levels", "{\"vpn\":{\"x\":" + nested(2000, "{\"a\":", "}") + "}}"},
        {"nested just past the limit", "{\"vpn\":{\"x\":" + nested(63, "[", "]") + "}}"},
        {"a body over 64 KiB", "{\"vpn\":{\"x\":\"" + std::string(100 << 10, 'x') + "\"}}"},
    };
    for (const auto& c : cases) {
        auto r = sim->Raw("PATCH", "/v1/config", c.body);
        EXPECT_EQ(codeOf(r), "bad_request") << c.name;
        EXPECT_EQ(r ? r->status : 0, 400) << c.name;
        ASSERT_TRUE(sim->Client(5s).Status(base::Background())) << c.name << ": the service went down\n"
                                                                 << sim->Output();
    }
    EXPECT_EQ(fs::file_size(config), sizeBefore);
    // Within the limits an unknown nested value is kept, as before.
    auto ok = sim->Client().SetConfig(base::Background(), ipc::ParseJSON(R"({"vpn":{"x":[[[1]]]}})").value());
    ASSERT_TRUE(ok) << ok.error().Text();
    EXPECT_EQ(ipc::DumpJSON((*ok)["vpn"]["x"]), "[[[1]]]");
}

// Another local user's half-sent requests on the TCP listener once used up every descriptor, and the
// owner's own requests timed out. Now a stranger without the token is cut off within seconds, connections
// over the listener's limit are closed at once, and the owner's socket keeps answering.
TEST(HostileRequests, SlowStrangersOnTCPCannotCrowdOutTheOwner) {
    SimConfig cfg;
    cfg.tcp = true;
    cfg.maxFiles = 256;
    auto sim = start(std::move(cfg));
    ASSERT_TRUE(sim);
    const std::string addr = sim->TCPEndpoint().substr(4);
    std::vector<Sock> strangers(300);
    for (auto& s : strangers) {
        s = tcpTo(addr);
        s.Send("GET /v1/status HTTP/1.1\r\nHost: korvaned\r\n");  // and nothing more
    }
    auto status = sim->Client(5s).Status(base::Background());
    EXPECT_TRUE(status) << "the owner was crowded out: " << status.error().Text();
    size_t closed = 0;
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (auto& s : strangers) closed += s.ClosedBy(until);
    EXPECT_EQ(closed, strangers.size()) << "connections without the token are kept open";

    // The token is checked before the body is read: a wrong one is refused without waiting for it.
    Sock liar = tcpTo(addr);
    liar.Send("POST /v1/vpn/connect HTTP/1.1\r\nHost: korvaned\r\nX-Korvane-Token: guess\r\n"
              "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n");
    std::string reply;
    char buf[4096];
    for (auto until = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < until;) {
        pollfd p{liar.fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(liar.fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reply.append(buf, static_cast<size_t>(n));
        if (reply.find("\r\n\r\n") != std::string::npos && reply.find('}') != std::string::npos) break;
    }
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 401")) << "after " << reply.size() << " bytes: " << reply;
    EXPECT_NE(reply.find("\"unauthorized\""), std::string::npos) << reply;
}

// Event streams whose readers never read once queued every event without limit (hundreds of megabytes
// within a minute). A stream that falls too far behind is dropped.
TEST(HostileRequests, AStreamThatIsNotReadIsDropped) {
    auto sim = start();
    ASSERT_TRUE(sim);
    Sock idle = unixTo(sim->Socket());
    const int small = 4096;
    ::setsockopt(idle.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    idle.Send("GET /v1/events HTTP/1.1\r\nHost: korvaned\r\nAccept: text/event-stream\r\n\r\n");
    auto streams = [&] {
        auto st = sim->Admin("GET", "/state");
        auto j = st ? ipc::ParseJSON(*st) : base::Result<ipc::Json>(base::New("no state"));
        return j && j->is_object() ? j->value("streams", -1) : -1;
    };
    for (auto until = std::chrono::steady_clock::now() + 5s; streams() != 1 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(streams(), 1);
    const std::string big = R"({"type":"log","data":{"level":"info","message":")" + std::string(32 << 10, 'x') + "\"}}";
    for (int i = 0; i < 160; ++i) ASSERT_TRUE(sim->Fault("event", big));  // 5 MiB for a reader that never reads
    for (auto until = std::chrono::steady_clock::now() + 10s; streams() != 0 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(streams(), 0) << "the stream that is not read is still queued";
    EXPECT_TRUE(idle.ClosedBy(std::chrono::steady_clock::now() + 5s));
    EXPECT_TRUE(sim->Client().Status(base::Background()));
}

// A configuration that could not be saved used to stay changed in memory: the service then answered with
// values its file did not hold.
TEST(HostileRequests, AFailedSaveChangesNothing) {
    auto sim = start();
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    const std::string config = sim->Root() + "/config.yaml";
    // Renaming a file over a directory fails, whoever runs the service.
    fs::remove(config);
    fs::create_directories(config + "/blocked");
    auto set = c.SetConfig(base::Background(), ipc::ConfigPatch("vpn", "auto_connect", true));
    ASSERT_FALSE(set);
    auto* e = base::As<ipc::Error>(set.error());
    ASSERT_NE(e, nullptr) << set.error().Text();
    EXPECT_EQ(e->Code, "internal_error");
    auto doc = c.Config(base::Background());
    ASSERT_TRUE(doc) << doc.error().Text();
    EXPECT_FALSE(ipc::ConfigBool(*doc, "vpn", "auto_connect")) << "memory and disk disagree";
}

// The log holds sign-in codes: its directory and file are the owner's alone, whatever the umask.
TEST(HostileRequests, TheLogIsPrivate) {
    mode_t old = ::umask(0);
    auto sim = start();
    ::umask(old);
    ASSERT_TRUE(sim);
    ASSERT_TRUE(sim->Client().Login(base::Background()));  // logs the code
    struct stat dir {}, file {};
    ASSERT_EQ(::stat((sim->Root() + "/logs").c_str(), &dir), 0);
    ASSERT_EQ(::stat((sim->Root() + "/logs/korvaned.log").c_str(), &file), 0);
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

// Files the service replaces (pid file, state, token, configuration) once went through a fixed ".tmp" name
// opened through any link planted there, truncated and made world-readable. Nothing planted is followed now.
TEST(HostileRequests, PlantedLinksAreNotFollowed) {
    char tmpl[] = "/tmp/korvane-plant-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const fs::path root = tmpl;
    fs::create_directories(root / "run");
    fs::create_directories(root / "state");
    ::chmod((root / "run").c_str(), 0700);
    ::chmod((root / "state").c_str(), 0700);
    const fs::path victim = root / "victim";
    std::ofstream(victim) << "precious\n";
    ::chmod(victim.c_str(), 0600);
    for (const char* planted : {"run/korvaned.pid.tmp", "state/sim-state.json.tmp", "state/ipc.token.tmp",
                                "config.yaml.tmp", "state/service.json.tmp"}) {
        fs::create_symlink(victim, root / planted);
    }
    {
        SimConfig cfg;
        cfg.root = root.string();
        cfg.tcp = true;  // writes the token too
        auto sim = start(std::move(cfg));
        ASSERT_TRUE(sim);
        ASSERT_TRUE(sim->Client().SetConfig(base::Background(), ipc::ConfigPatch("vpn", "auto_connect", true)));
    }
    std::ifstream in(victim);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "precious\n");
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove_all(root);
}

// A TCP listener other computers can reach is a choice to state, not a slip of the address.
TEST(HostileRequests, TCPBeyondLoopbackNeedsAnExplicitFlag) {
    char tmpl[] = "/tmp/korvane-public-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const std::string cmd = "timeout 10 " + SimProcess::Binary() + " --root " + tmpl + " --tcp 0.0.0.0:0 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = ::pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("--tcp 0.0.0.0:0 would accept connections from other computers"), std::string::npos) << out;
    fs::remove_all(tmpl);

    SimConfig cfg;
    cfg.flags = {"--tcp", "0.0.0.0:0", "--tcp-public"};
    auto sim = start(std::move(cfg));
    ASSERT_TRUE(sim);
    EXPECT_NE(sim->Output().find("warning: the TCP listener on 0.0.0.0:0 accepts connections from other computers"),
              std::string::npos)
        << sim->Output();
}

}  // namespace
}  // namespace korvane
