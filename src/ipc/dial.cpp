/*
 * Opens a connection for one of three endpoint schemes. DialContext checks the context first, then
 * sends tcp to dialTCP and unix and npipe to the per-platform dialers. dialTCP parses host:port
 * without any name lookup and tries each candidate address in turn through ConnectSocket, keeping
 * the last error. Conn only owns its Impl and forwards Close to it. IsAccessDenied looks for a
 * permission error code inside either an OpError or a PathError.
 */
#include "ipc/dial.h"

#include "base/gofmt.h"
#include "ipc/conn.h"

#include <boost/asio/ip/tcp.hpp>

#include <charconv>
#include <vector>

namespace korvane::ipc {

Conn::Conn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Conn::Conn(Conn&&) noexcept = default;
Conn& Conn::operator=(Conn&&) noexcept = default;
Conn::~Conn() = default;

void Conn::Close() {
    // A moved-from Conn has no Impl, so Close is then a no-op.
    if (impl_) impl_->Close();
}

bool IsAccessDenied(const base::Error& err) {
    auto denied = [](const std::error_code& c) {
        return c == std::errc::permission_denied || c == std::errc::operation_not_permitted;
    };
    if (auto* op = base::As<OpError>(err)) return denied(op->Code);
    if (auto* path = base::As<PathError>(err)) return denied(path->Code);
    return false;
}

namespace {

struct HostPort {
    std::vector<asio::ip::address> hosts;
    unsigned short port = 0;
};

// "host:port" with a numeric host ("127.0.0.1", "[::1]"), "localhost" or an empty host (this machine).
// Names are not resolved: the service listens locally, and a resolver would cost a thread per lookup.
base::Result<HostPort> splitHostPort(std::string_view addr) {
    // rfind keeps IPv6 colons in the host: "[::1]:8080" splits at the last colon, and the brackets
    // are stripped next, leaving "::1".
    auto colon = addr.rfind(':');
    if (colon == std::string_view::npos) return base::Errorf("address {}: missing port in address", addr);
    std::string_view host = addr.substr(0, colon), port = addr.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    HostPort hp;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), hp.port);
    // Parsing into an unsigned short rejects "70000" as out of range, and the end check rejects
    // trailing text as in "80x".
    if (port.empty() || ec != std::errc() || end != port.data() + port.size())
        return base::Errorf("address {}: invalid port", addr);
    if (host.empty() || host == "localhost") {
        // An empty host or localhost tries IPv4 loopback first, then IPv6 loopback.
        hp.hosts = {asio::ip::address_v4::loopback(), asio::ip::address_v6::loopback()};
        return hp;
    }
    boost::system::error_code bad;
    auto ip = asio::ip::make_address(std::string(host), bad);
    if (bad) return base::Errorf("lookup {}: only numeric addresses and localhost are supported", host);
    hp.hosts = {ip};
    return hp;
}

base::Result<Conn> dialTCP(const base::Context& ctx, std::string_view addr) {
    auto impl = std::make_unique<Conn::Impl>();
    impl->net = "tcp";
    impl->addr = addr;
    auto hp = splitHostPort(addr);
    if (!hp) return DialFailure(*impl, hp.error().Text());
    base::Error last;
    for (auto& host : hp->hosts) {
        last = ConnectSocket(
            *impl, ctx, asio::generic::stream_protocol::endpoint(asio::ip::tcp::endpoint(host, hp->port)));
        if (!last) {
            boost::system::error_code ignored;
            impl->socket.set_option(asio::ip::tcp::no_delay(true), ignored);  // requests are small and latency-bound
            return Conn(std::move(impl));
        }
        if (ctx.Err()) break;
    }
    // When every address fails, the error of the last one tried is returned.
    return last;
}

}  // namespace

base::Result<Conn> DialContext(const base::Context& ctx, std::string_view scheme, std::string_view addr) {
    // An ended context fails before any socket is made, even for an unknown scheme.
    if (auto err = ctx.Err()) return err;
    if (scheme == "tcp") return dialTCP(ctx, addr);
    if (scheme == "unix") return DialUnix(ctx, addr);
    if (scheme == "npipe") return DialPipe(ctx, addr);
    return base::Errorf("unsupported endpoint scheme {}", base::Quote(scheme));
}

}  // namespace korvane::ipc
