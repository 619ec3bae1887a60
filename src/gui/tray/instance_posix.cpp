#include "gui/tray/instance.h"

#include "gui/app/tasks.h"
#include "paths/layout.h"
#include "paths/rules.h"
#include "platform/privatedir.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace korvane::gui::tray {

namespace {

using namespace std::chrono_literals;

constexpr char kLockName[] = "korvane-gui.lock";
constexpr char kSocketName[] = "korvane-gui.sock";
constexpr size_t kMaxMessage = 64;
constexpr auto kPeerTimeout = 1s;  // how long one peer may take to say its line

base::Error sysErr(std::string_view what) { return base::Errorf("{}: {}", what, std::strerror(errno)); }

// A file descriptor closed with its owner.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    explicit operator bool() const { return fd >= 0; }
};

base::Result<sockaddr_un> socketAddress(const std::string& dir) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir + "/" + kSocketName;
    if (path.size() >= sizeof addr.sun_path) return base::Errorf("instance socket path too long: {}", path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// Waits until fd is readable or the time is up; false on time-out or failure.
bool readable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, int(timeout.count()));
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

// Reads one line of at most kMaxMessage bytes within the deadline; empty when none came.
std::string readLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char buf[kMaxMessage];
    while (line.size() <= kMaxMessage) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms || !readable(fd, left)) return {};
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        line.append(buf, size_t(n));
        if (auto nl = line.find('\n'); nl != std::string::npos) {
            // Anything after the line is as wrong as a line too long.
            return nl + 1 == line.size() ? line.substr(0, nl) : std::string();
        }
    }
    return {};
}

void writeAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s.remove_prefix(size_t(n));
    }
}

// The first instance's lock and listener.
class Instance {
public:
    Instance(Fd lock, Fd listener, std::string socketPath)
        : lock_(std::move(lock)), listener_(std::move(listener)), socketPath_(std::move(socketPath)) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) == 0) stopRead_ = Fd(p[0]), stopWrite_ = Fd(p[1]);
        thread_ = std::thread([this] { serve(); });
    }

    ~Instance() {
        if (stopWrite_) (void)!::write(stopWrite_.fd, "x", 1);
        thread_.join();
        tasks_.JoinAll();
        // Only the lock's holder removes the socket: no other instance can have bound a new one meanwhile.
        ::unlink(socketPath_.c_str());
    }

    void Serve(const Handlers& h) {
        bool wake, quit;
        {
            std::lock_guard lock(mu_);
            open_ = h.Open;
            quit_ = h.Quit;
            served_ = true;
            wake = std::exchange(pendingWake_, false);
            quit = std::exchange(pendingQuit_, false);
        }
        if (wake) run("wake");
        if (quit) run("quit");
    }

private:
    void serve() {
        for (;;) {
            pollfd p[2] = {{listener_.fd, POLLIN, 0}, {stopRead_.fd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (p[1].revents) return;
            if (!(p[0].revents & POLLIN)) continue;
            Fd peer(::accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC));
            if (peer) answer(peer.fd);
        }
    }

    // One peer: its user must be ours and its message one of ours.
    void answer(int fd) {
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) return;
        std::string msg = readLine(fd, std::chrono::steady_clock::now() + kPeerTimeout);
        if (msg != "wake" && msg != "quit") return;
        writeAll(fd, "ok\n");
        run(msg);
    }

    void run(const std::string& msg) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mu_);
            if (!served_) {
                (msg == "wake" ? pendingWake_ : pendingQuit_) = true;
                return;
            }
            fn = msg == "wake" ? open_ : quit_;
        }
        if (fn) tasks_.Go(std::move(fn));
    }

    Fd lock_, listener_, stopRead_, stopWrite_;
    std::string socketPath_;
    std::mutex mu_;
    std::function<void()> open_, quit_;
    bool served_ = false, pendingWake_ = false, pendingQuit_ = false;
    app::TaskGroup tasks_;
    std::thread thread_;
};

std::mutex gMu;
std::unique_ptr<Instance> gInstance;

}  // namespace

std::string instanceDir() {
    // A development installation (KORVANE_ROOT) keeps its own instance, beside its own service.
    return paths::withOverrides(paths::NativeRules(), paths::User(), platform::ProcessEnv()).RuntimeDir;
}

base::Result<bool> claimInstance(const std::string& dir) {
    auto addr = socketAddress(dir);
    if (!addr) return addr.error();
    std::string lockPath = dir + "/" + kLockName;
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return sysErr("open " + lockPath);
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        return sysErr("lock " + lockPath);
    }
    // The lock is ours, so a socket file left here belongs to an instance that ended without cleaning up.
    ::unlink(addr->sun_path);
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) return sysErr("instance socket");
    if (::bind(listener.fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        return sysErr(fmt::format("bind {}", addr->sun_path));
    }
    // The directory is private already; the socket is as well, in case the directory is ever opened up.
    ::chmod(addr->sun_path, 0600);
    if (::listen(listener.fd, 8) != 0) return sysErr(fmt::format("listen on {}", addr->sun_path));
    std::lock_guard g(gMu);
    gInstance = std::make_unique<Instance>(std::move(lock), std::move(listener), addr->sun_path);
    return true;
}

base::Error sendInstance(const std::string& dir, std::string_view message) {
    auto addr = socketAddress(dir);
    if (!addr) return addr.error();
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    for (;;) {
        Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!s) return sysErr("instance socket");
        if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0) {
            writeAll(s.fd, std::string(message) + "\n");
            if (readLine(s.fd, std::chrono::steady_clock::now() + 1s) != "ok") {
                return base::Errorf("the running instance did not accept \"{}\"", message);
            }
            return {};
        }
        if ((errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) ||
            std::chrono::steady_clock::now() >= deadline) {
            return sysErr(fmt::format("connect to {}", addr->sun_path));
        }
        std::this_thread::sleep_for(20ms);
    }
}

void serveInstance(const Handlers& h) {
    std::lock_guard g(gMu);
    if (gInstance) gInstance->Serve(h);
}

void releaseInstance() {
    std::unique_ptr<Instance> inst;
    {
        std::lock_guard g(gMu);
        inst = std::move(gInstance);
    }
}

bool Wake() {
    std::string dir = instanceDir();
    // Without a private directory there is no safe place to meet: this process runs on its own.
    if (platform::EnsurePrivateDir(dir)) return false;
    auto first = claimInstance(dir);
    if (!first || *first) return false;
    // Another process holds the lock: it shows its window, or is already on its way to showing one.
    (void)sendInstance(dir, "wake");
    return true;
}

}  // namespace korvane::gui::tray
