// Named pipes as the client meets them, against small pipe servers made here with the Win32 API.
#include "ipc/client.h"
#include "ipc/dial.h"
#include "ipc/errors.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <thread>

namespace korvane::ipc {
namespace {

namespace win32 = platform::win32;
using namespace std::chrono_literals;

// A pipe name no other test (or run) uses.
std::string uniqueName(std::string_view tag) {
    // The process id and tick count keep names apart between processes running at once and between
    // runs. Within one process the tag tells the tests apart.
    return "korvane-test-" + std::string(tag) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64());
}

// A duplex byte-mode pipe with blocking calls and 4096-byte buffers. With maxInstances 1, a second
// client finds the pipe busy while the only instance is taken.
HANDLE newInstance(const std::string& name, DWORD maxInstances) {
    return CreateNamedPipeW(win32::Wide(R"(\\.\pipe\)" + name).c_str(), PIPE_ACCESS_DUPLEX,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, maxInstances, 4096, 4096, 0, nullptr);
}

// Serves one client on an instance made before the thread starts (so the pipe exists at once): reads the
// request head and writes `reply`, then closes the instance.
class OneShotServer {
public:
    // The instance is made in the initializer, before the thread starts, so a client that dials as
    // soon as the constructor returns finds the pipe.
    OneShotServer(const std::string& name, std::string reply) : pipe_(newInstance(name, 1)) {
        thread_ = std::thread([this, reply = std::move(reply)] {
            // ERROR_PIPE_CONNECTED means the client connected between creation and this call, and
            // counts as connected.
            if (!ConnectNamedPipe(pipe_.get(), nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
            std::string head;
            char buf[512];
            DWORD n = 0;
            // Reads only up to the blank line that ends the request head, stopping early on end of
            // stream or a failed read. Any body is left unread.
            while (head.find("\r\n\r\n") == std::string::npos && ReadFile(pipe_.get(), buf, sizeof buf, &n, nullptr) && n) {
                head.append(buf, n);
            }
            // Stored before the reply is written.
            request = head;
            WriteFile(pipe_.get(), reply.data(), static_cast<DWORD>(reply.size()), &n, nullptr);
            // Flushing waits until the client has read the reply. Closing the instance afterwards
            // gives the client end of stream, which the cut-reply test depends on.
            FlushFileBuffers(pipe_.get());
            pipe_.reset();
        });
    }
    // Joining makes the test wait until the exchange has finished.
    ~OneShotServer() { thread_.join(); }
    std::string request;

private:
    win32::Handle pipe_;
    std::thread thread_;
};

// Uses an empty token and a 5 s client timeout unless one is given.
Client clientFor(const std::string& name, std::chrono::nanoseconds timeout = 5s) {
    return NewClient(Endpoint{std::string(SchemeNpipe), name}, "", timeout);
}

// The raw dial keeps the system's text for a missing pipe, and the client turns that failure into
// ErrUnreachable with the endpoint in its text.
TEST(PipeDial, MissingPipeIsUnreachable) {
    const std::string name = uniqueName("missing");
    auto conn = DialContext(base::Background(), "npipe", name);
    ASSERT_FALSE(conn);
    EXPECT_EQ(conn.error().Text(), "open \\\\.\\pipe\\" + name + ": the system cannot find the file specified");

    auto st = clientFor(name).Status(base::Background());
    ASSERT_FALSE(st);
    EXPECT_TRUE(base::Is(st.error(), ErrUnreachable));
    EXPECT_EQ(st.error().Text(), "korvaned is not reachable at npipe:" + name);
}

// The two-backslash text parses as a unix endpoint, so the client dials a unix socket too. On this
// platform that fails with the platform text, not as unreachable.
TEST(PipeDial, UnixEndpointsAreRefusedAndNotUnreachable) {
    auto conn = DialContext(base::Background(), "unix", "/run/korvane/korvaned.sock");
    ASSERT_FALSE(conn);
    EXPECT_EQ(conn.error().Text(), "unix sockets are not supported on Windows; use npipe:");
    auto ep = ParseEndpoint(R"(\\.\pipe\korvaned)");
    ASSERT_TRUE(ep);
    auto st = NewClient(*ep, "", 5s).Status(base::Background());
    ASSERT_FALSE(st);
    EXPECT_FALSE(base::Is(st.error(), ErrUnreachable));
    EXPECT_EQ(st.error().Text(), "unix sockets are not supported on Windows; use npipe:");
}

TEST(PipeDial, BusyPipeIsRetriedUntilTheContextEnds) {
    const std::string name = uniqueName("busy");
    win32::Handle only(newInstance(name, 1));
    ASSERT_TRUE(only);
    // Someone holds the only instance: every open finds the pipe busy.
    win32::Handle holder(CreateFileW(win32::Wide(R"(\\.\pipe\)" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);

    // With a 150 ms deadline and a retry every 10 ms, the dial should give up only at the
    // deadline. The 140 ms bound leaves 10 ms of slack for timers.
    auto [ctx, cancel] = base::WithTimeout(base::Background(), 150ms);
    auto start = std::chrono::steady_clock::now();
    auto conn = DialContext(ctx, "npipe", name);
    cancel();
    ASSERT_FALSE(conn);
    EXPECT_TRUE(base::Is(conn.error(), base::DeadlineExceeded)) << conn.error().Text();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 140ms);
    // A pipe that stays busy past the client's time-out must not be reported as an absent service.
    auto st = clientFor(name, 150ms).Status(base::Background());
    ASSERT_FALSE(st);
    EXPECT_FALSE(base::Is(st.error(), ErrUnreachable)) << st.error().Text();

    // Once an instance frees up, the waiting open gets it.
    std::thread freeUp([&] {
        std::this_thread::sleep_for(50ms);
        holder.reset();
        DisconnectNamedPipe(only.get());
        ConnectNamedPipe(only.get(), nullptr);
    });
    auto later = DialContext(base::Background(), "npipe", name);
    freeUp.join();
    EXPECT_TRUE(later) << later.error().Text();
}

// A non-ASCII tag checks that the pipe name survives the conversion to wide characters. The
// Content-Length is computed from the body so the reply decodes whole.
TEST(PipeDial, RequestsCarryTheTokenAndNonAsciiNamesWork) {
    const std::string name = uniqueName("\xC3\xBC\xE6\x97\xA5");  // "ü日"
    const std::string body = R"({"success":true,"data":{"state":"connected","country":"DE"}})";
    OneShotServer server(name, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body);
    auto st = NewClient(Endpoint{std::string(SchemeNpipe), name}, "s3cret", 5s).Status(base::Background());
    ASSERT_TRUE(st) << st.error().Text();
    EXPECT_EQ(st->State, "connected");
    EXPECT_NE(server.request.find("GET /v1/status HTTP/1.1\r\n"), std::string::npos) << server.request;
    EXPECT_NE(server.request.find("X-Korvane-Token: s3cret\r\n"), std::string::npos) << server.request;
}

// The head promises 100 bytes, but far fewer arrive before the server closes. The client must
// report a decode error with the HTTP status rather than wait for the rest.
TEST(PipeDial, ServerClosingMidReplyIsAnErrorNotAHang) {
    const std::string name = uniqueName("cut");
    OneShotServer server(name, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"success\":tr");
    auto st = clientFor(name).Status(base::Background());
    ASSERT_FALSE(st);
    EXPECT_FALSE(base::Is(st.error(), ErrUnreachable));
    EXPECT_TRUE(st.error().Text().starts_with("decode response (HTTP 200): ")) << st.error().Text();
}

}  // namespace
}  // namespace korvane::ipc
