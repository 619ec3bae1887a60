// Device-code sign-in: a code and a page on a loopback port where the user approves or denies, automatic
// approval for demos and tests, expiry, cancel, and sign-out.
#include "sim.h"

#include "base/gofmt.h"

#include "base/time.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <fmt/format.h>

namespace korvane::sim {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Letters and digits that cannot be mistaken for one another when read off a screen.
constexpr std::string_view codeAlphabet = "BCDFGHJKLMNPQRSTVWXZ23456789";

// Returns the value of the first key=value pair whose name is exactly key, or an empty string when
// none matches. The value comes back as written, with no percent-decoding. For "code=BCDF2345&x=1"
// and key "code", the first pair starts with "code=", so "BCDF2345" is returned.
std::string formValue(std::string_view body, std::string_view key) {
    std::string needle = std::string(key) + "=";
    size_t pos = 0;
    while (pos < body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(pos, end - pos);
        if (pair.starts_with(needle)) return std::string(pair.substr(needle.size()));
        // Steps past the '&'. After the last pair, end equals the body's size, so pos goes beyond
        // it and the loop stops.
        pos = end + 1;
    }
    return {};
}

}  // namespace

awaitable<Reply> Sim::login(const Request& r) {
    ipc::LoginRequest req;
    if (auto bad = DecodeBody(r, "sign-in", req)) co_return *bad;
    // Each new sign-in takes a fresh generation, so a timer spawned for an earlier one finds a
    // different number when it wakes and does nothing.
    uint64_t gen = ++loginGen_;
    std::string code;
    // Eight characters, each picked at a random index from 0 to the alphabet's last position.
    for (int i = 0; i < 8; ++i) code += codeAlphabet[uniform<size_t>(0, codeAlphabet.size() - 1)];
    login_ = ipc::LoginState{};
    login_.Status = ipc::login::Pending;
    login_.UserCode = code;
    login_.VerificationURI = pageURL_ + "/device";
    login_.ExpiresAt = base::Time::Now().Add(opt_.loginTTL);
    log("info", fmt::format("sign-in started: code {} at {}", code, login_.VerificationURI));
    // Publishes the pending state before the timer starts, so listeners see Pending before any
    // Approved or Expired that follows.
    hub_.Publish(ipc::event::Login, ipc::Encode(login_));
    asio::co_spawn(io_, loginTimer(gen), asio::detached);
    co_return OK(ipc::Encode(ipc::LoginResponse{code, login_.VerificationURI, login_.ExpiresAt, 5}));
}

Reply Sim::loginState() const { return OK(ipc::Encode(login_)); }

Reply Sim::cancelLogin() {
    // Cancelling anything but a pending request changes nothing and still answers OK.
    if (login_.Status == ipc::login::Pending) {
        // Moving the generation on disarms the pending request's timer.
        ++loginGen_;
        log("info", "sign-in cancelled");
        login_ = ipc::LoginState{};
        login_.Status = ipc::login::None;
    }
    return OK();
}

// Approves by itself after --auto-approve, or lets the request lapse at its expiry.
awaitable<void> Sim::loginTimer(uint64_t gen) {
    // Auto-approval counts only when it comes before expiry. With --auto-approve 2s and a 10m TTL,
    // the timer approves after 2s; with 15m, it sleeps the full 10m and lets the request expire.
    bool approve = opt_.autoApprove && *opt_.autoApprove < opt_.loginTTL;
    co_await sleep(approve ? *opt_.autoApprove : opt_.loginTTL);
    // Returns quietly when the request was cancelled, replaced or already decided while it slept.
    if (gen != loginGen_ || login_.Status != ipc::login::Pending) co_return;
    if (approve) {
        finishLogin(ipc::login::Approved, "", {}, opt_.guest);
    } else {
        finishLogin(ipc::login::Expired, "", "the sign-in request expired");
    }
}

bool Sim::finishLogin(std::string_view status, std::string_view code, std::string error, bool guest) {
    // An empty code matches whatever request is pending, which the timer and the admin routes rely
    // on. A non-empty code must equal the shown one, and a request that is no longer pending is
    // never decided again.
    if (login_.Status != ipc::login::Pending || (!code.empty() && code != login_.UserCode)) return false;
    // Disarms the expiry timer once the request is decided.
    ++loginGen_;
    login_.Status = std::string(status);
    login_.Error = std::move(error);
    if (status == ipc::login::Approved) {
        ipc::Account a = guest ? ipc::Account{"guest_" + randomHex(8), "", "", true}
                               : ipc::Account{"acc_7f3a21", "alex@example.com", "Alex Doe", false};
        persisted_.account = a;
        login_.Account = a;
        // Only approval touches the persisted account; a denial, failure or expiry leaves any
        // earlier account as it was.
        persist();
    }
    log(status == ipc::login::Approved ? "info" : "warn", fmt::format("sign-in {}", status));
    hub_.Publish(ipc::event::Login, ipc::Encode(login_));
    // The Auth status goes out after the Login event, and only when someone became signed in.
    if (status == ipc::login::Approved) publishStatus(ipc::event::Auth);
    return true;
}

awaitable<Reply> Sim::logout() {
    // The takedown is awaited before the account is forgotten.
    co_await takeDown();
    if (persisted_.account) {
        persisted_.account.reset();
        persist();
        log("info", "signed out");
    }
    // These run even when no account was stored, so logout also ends a pending sign-in and always
    // republishes Auth.
    ++loginGen_;
    login_ = ipc::LoginState{};
    login_.Status = ipc::login::None;
    publishStatus(ipc::event::Auth);
    co_return OK();
}

// The page behind the verification URI: the pending code with Approve and Deny buttons.
awaitable<Reply> Sim::Page(Request r) {
    auto html = [](std::string body) {
        return Reply{200, "text/html; charset=utf-8",
                     "<!doctype html><html><head><meta charset=\"utf-8\"><title>Korvane sign-in</title>"
                     "<style>body{font-family:sans-serif;background:#0f1115;color:#e8e8e8;text-align:center;"
                     "padding-top:10vh}code{font-size:2.5em;letter-spacing:.2em}button{font-size:1.2em;"
                     "margin:1em;padding:.5em 2em}</style></head><body>" +
                         body + "</body></html>\n",
                     nullptr};
    };
    if (r.method == "POST" && (r.path == "/device/approve" || r.path == "/device/deny")) {
        bool approve = r.path == "/device/approve";
        // Only the pending request's own code decides it: a form without one matches nothing.
        std::string code = formValue(r.body, "code");
        // The short-circuit keeps an empty field from reaching finishLogin, where an empty code
        // would match any pending request.
        bool done = !code.empty() && finishLogin(approve ? ipc::login::Approved : ipc::login::Denied, code,
                                                 approve ? "" : "the sign-in was declined in the browser", opt_.guest);
        // Reached when nothing is pending any more, or when the posted code differs from the
        // pending one.
        if (!done) co_return html("<h1>This code is no longer valid</h1><p>Start a new sign-in.</p>");
        co_return html(approve ? "<h1>This computer is signed in</h1><p>You can close this page.</p>"
                               : "<h1>Sign-in declined</h1><p>You can close this page.</p>");
    }
    // Both the verification URI and the site root show the page; any other path or method gets
    // 404.
    if (r.method == "GET" && (r.path == "/device" || r.path == "/")) {
        if (login_.Status != ipc::login::Pending) {
            co_return html("<h1>No sign-in is waiting</h1><p>Start one from Korvane.</p>");
        }
        // The code is made of letters and digits only, so it needs no escaping.
        std::string form = fmt::format(
            "<h1>Sign in to Korvane</h1><p>Check that your computer shows this code:</p><p><code>{0}</code></p>"
            "<form method=\"post\" action=\"/device/approve\"><input type=\"hidden\" name=\"code\" value=\"{0}\">"
            "<button type=\"submit\">Approve</button></form>"
            "<form method=\"post\" action=\"/device/deny\"><input type=\"hidden\" name=\"code\" value=\"{0}\">"
            "<button type=\"submit\">Deny</button></form><p><small>Simulated sign-in: no account is "
            "involved.</small></p>",
            login_.UserCode);
        co_return html(form);
    }
    co_return Reply{404, "text/plain", "not found\n", nullptr};
}

}  // namespace korvane::sim
