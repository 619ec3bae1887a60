/*
 * Implements login, logout and the hidden account command on top of the service client. login asks
 * the service to start a sign-in, shows the link and code (or JSON), and may open a browser once
 * the link's scheme and host pass checkBrowserURL. waitForLogin then watches the event stream for
 * a finished state, and reportLogin turns that state into output or an error. Each request runs
 * under withTimeout with e.timeout.
 */
#include "base/ascii.h"
#include "base/gofmt.h"
#include "base/weblink.h"
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "cli/status.h"
#include "platform/browser.h"
#include "platform/input.h"

#include <algorithm>

namespace korvane::cli {

using ui::Symbol;

// The question goes out on the output and one line is read from e.inFd. End of input counts as no;
// only "y" or "yes", in any case and ignoring surrounding space, counts as yes.
base::Result<bool> confirm(const base::Context& ctx, const Env& e, std::string_view question) {
    e.out.Writer().Write(std::string(question) + " [y/N] ");
    e.out.Writer().Flush();
    auto line = platform::ReadLine(ctx, e.inFd);
    if (!line) return line.error();
    if (!*line) return false;
    const std::string answer = base::AsciiLower(base::TrimSpace(**line));
    return answer == "y" || answer == "yes";
}

// Only http and https links with a host pass; anything else becomes an error before the browser is
// asked.
base::Result<std::string> checkBrowserURL(std::string_view text) {
    auto link = base::ParseWebLink(text);
    if (!link) return base::Wrap(link.error(), "parse verification url: {}", link.error());
    if (link->Scheme != "https" && link->Scheme != "http") {
        return base::Errorf("refusing to open a {} url", base::Quote(link->Scheme));
    }
    if (link->Host.empty()) return base::New("verification url has no host");
    return link->URL;
}

base::Error openBrowser(std::string_view link) {
    auto url = checkBrowserURL(link);
    if (!url) return url.error();
    return platform::OpenURL(*url);
}

// Codes of up to five bytes are kept as they are. Longer ones get a space before each character
// that starts a UTF-8 sequence, so "ABCD-EFGH" reads "A B C D - E F G H".
std::string spaced(std::string_view code) {
    if (code.size() <= 5) return std::string(code);
    std::string out;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0 && (static_cast<unsigned char>(code[i]) & 0xC0) != 0x80) out += ' ';
        out += code[i];
    }
    return out;
}

std::string expiryLabel(const base::Time& expiresAt, const base::Time& now) {
    if (expiresAt.IsZero()) return "Waiting for approval \u2014 Ctrl-C to cancel";
    // Whole minutes, half a minute rounding up; in integers, so kvctl does not load the maths library.
    long long n = (expiresAt.Sub(now) + std::chrono::seconds(30)) / std::chrono::minutes(1);
    // A request less than half a minute away, or already past, still shows 1 minute.
    n = std::max(n, 1LL);
    return fmt::format("Waiting for approval \u2014 expires in {} {}, Ctrl-C to cancel", n, n == 1 ? "minute" : "minutes");
}

namespace {

void printLoginStart(const Env& e, const ipc::LoginResponse& r) {
    const ui::Printer& p = e.out;
    p.Blank();
    p.Line("Open this link to approve the sign-in:");
    p.Blank();
    p.Raw("    " + r.VerificationURI);
    p.Blank();
    p.Line("Check the page shows this code:");
    p.Blank();
    p.Raw("    " + p.Bold(spaced(r.UserCode)));
    p.Blank();
    p.Line(p.Dim(expiryLabel(r.ExpiresAt, base::Time::Now())));
}

bool terminalLogin(std::string_view status) { return ipc::login::Ended(status); }

base::Error reportLogin(const Env& e, const ipc::LoginState& s) {
    // In JSON mode the final state is printed whatever it is, and a failed sign-in is still
    // returned as an error for Execute to print.
    if (e.json) printJSON(e.out.Writer(), s);
    if (s.Status == ipc::login::Approved) {
        if (!e.json) {
            // With no account, or an empty label, plain "Signed in" is shown.
            std::string name = s.Account ? accountLabel(*s.Account, "") : "";
            e.out.Blank();
            e.out.Result(Symbol::Ok, name.empty() ? "Signed in" : "Signed in as " + name);
        }
        return {};
    }
    if (s.Status == ipc::login::Expired) return base::New("the sign-in request expired; run `kvctl login` again");
    if (s.Status == ipc::login::Denied) return base::New("sign-in was declined in the browser");
    if (!s.Error.empty()) return base::Errorf("sign-in failed: {}", s.Error);
    return base::New("sign-in failed");
}

base::Error waitForLogin(const base::Context& ctx, const Env& e, const ipc::Client& client) {
    // The sign-in state once more: an outcome reached before the stream opened sends no later event.
    auto poll = [&]() -> std::optional<ipc::LoginState> {
        auto [rctx, cancel] = withTimeout(ctx, e.timeout);
        base::CancelOnExit guard(cancel);
        auto st = client.LoginState(rctx);
        if (st && terminalLogin(st->Status)) return *st;
        return std::nullopt;
    };
    // An outcome already reached is reported without opening the stream.
    if (auto st = poll()) return reportLogin(e, *st);
    auto [sctx, stop] = base::WithCancel(ctx);
    base::CancelOnExit guard(stop);
    std::optional<ipc::LoginState> outcome;
    base::Error err = client.Events(sctx, [&](std::string_view type, const base::Time&, std::string_view data) {
        // Once an outcome is set, later events are ignored while the stream winds down after stop.
        if (outcome) return;
        if (type == ipc::event::Hello) {
            // The greeting opens the stream: from here on every change arrives as an event.
            outcome = poll();
        } else if (type == ipc::event::Login) {
            // Login events that fail to decode, or carry an unfinished state, are skipped.
            auto st = ipc::Decode<ipc::LoginState>(data);
            if (st && terminalLogin(st->Status)) outcome = *st;
        }
        if (outcome) stop();
    });
    if (outcome) return reportLogin(e, *outcome);
    if (err && !base::Is(err, base::Canceled)) {
        // A stream that failed (stalled, broken) may have missed the outcome: the service's word decides.
        if (auto st = poll()) return reportLogin(e, *st);
        return err;
    }
    // Interrupted, or the service ended the stream without an outcome: abandon the pending sign-in on a
    // context of its own, since ctx may be the one that was cancelled.
    auto [cctx, cancel] = withTimeout(base::Background(), e.timeout);
    base::CancelOnExit cguard(cancel);
    (void)client.CancelLogin(cctx);
    // After an interrupt this returns ctx's cancellation, which Execute ends quietly with status
    // 0.
    return ctx.Err();
}

base::Error login(const base::Context& ctx, const Env& e, bool noBrowser) {
    auto client = e.client(ctx);
    if (!client) return client.error();
    ipc::LoginResponse r;
    {
        // The start request has a deadline of its own, released when the block ends, so the wait
        // for approval is not bound by it.
        auto [rctx, cancel] = withTimeout(ctx, e.timeout);
        base::CancelOnExit guard(cancel);
        auto started = client->Login(rctx);
        if (!started) return started.error();
        r = *started;
    }
    if (e.json) {
        printJSON(e.out.Writer(), r);
    } else {
        printLoginStart(e, r);
    }
    // The link and code are flushed so they are on screen before the browser opens and the wait
    // begins.
    e.out.Writer().Flush();
    // The link is on screen already, so a browser that cannot be opened is not worth a message.
    if (!noBrowser) (void)openBrowser(r.VerificationURI);
    return waitForLogin(ctx, e, *client);
}

base::Error logout(const base::Context& ctx, const Env& e, bool force) {
    auto client = e.client(ctx);
    if (!client) return client.error();
    auto [rctx, cancel] = withTimeout(ctx, e.timeout);
    base::CancelOnExit guard(cancel);
    bool asked = false;
    if (!force) {
        auto st = client->Status(rctx);
        if (!st) return st.error();
        // Only a guest account asks for confirmation; with --force even the status request is
        // skipped.
        if (st->Account && st->Account->Anonymous) {
            auto yes = confirm(ctx, e,
                               "This is a guest account. Without its recovery secret you cannot sign back in. "
                               "Continue?");
            if (!yes) return yes.error();
            // Declining returns "aborted", which friendly prints as "Aborted" and Execute ends
            // with status 1.
            if (!*yes) return base::New("aborted");
            asked = true;
        }
    }
    // The time a person takes to answer does not count against the request's deadline.
    auto [lctx, lcancel] = asked ? withTimeout(ctx, e.timeout) : base::WithCancel(rctx);
    base::CancelOnExit lguard(lcancel);
    if (base::Error err = client->Logout(lctx)) return err;
    e.out.Result(Symbol::Ok, "Signed out");
    return {};
}

base::Error account(const base::Context& ctx, const Env& e) {
    auto st = e.request(ctx, [](const ipc::Client& c, const base::Context& r) { return c.Status(r); });
    if (!st) return st.error();
    if (e.json) {
        ipc::Json out = ipc::Json::object();
        // account is the encoded account record parsed back into JSON, or null when the status
        // carries no account.
        out["account"] = st->Account ? *ipc::ParseJSON(ipc::Encode(*st->Account)) : ipc::Json(nullptr);
        out["authenticated"] = st->Authenticated;
        printJSON(e.out.Writer(), out);
        return {};
    }
    e.out.Blank();
    printAccount(e.out, *st);
    e.out.Blank();
    return {};
}

}  // namespace

Command newLoginCmd(Env& e) {
    // The flag writes through a pointer into shared storage that the run closure also holds, so
    // the value set during parsing is the one read at run time.
    auto noBrowser = std::make_shared<bool>(false);
    Command c{.use = "login",
              .shortHelp = "Sign in to Korvane",
              .longHelp = "Signs in by approving this computer in a browser.\n"
                          "\n"
                          "You get a link and a short code. Open the link, sign in if you are not\n"
                          "already, check the code on the page matches the one shown here, and\n"
                          "approve. Nothing is typed back into this terminal.\n"
                          "\n"
                          "Only approve a request you started yourself. If someone sent you a link\n"
                          "like this, do not approve it \u2014 it would sign them in as you."};
    c.flags = {{"no-browser", 0, "don't try to open the link automatically", false, noBrowser.get()}};
    c.run = [&e, noBrowser](const base::Context& ctx, const Args&) { return login(ctx, e, *noBrowser); };
    return c;
}

Command newLogoutCmd(Env& e) {
    auto force = std::make_shared<bool>(false);
    Command c{.use = "logout",
              .shortHelp = "Sign out",
              .longHelp = "Turns the VPN off and signs this computer out.\n"
                          "\n"
                          "A guest account cannot be signed back in without its recovery code."};
    c.flags = {{"force", 'f', "skip the confirmation prompt", false, force.get()}};
    c.run = [&e, force](const base::Context& ctx, const Args&) { return logout(ctx, e, *force); };
    return c;
}

Command newAccountCmd(Env& e) {
    Command c{.use = "account", .shortHelp = "Show the signed-in account (diagnostic)", .hidden = true};
    c.run = [&e](const base::Context& ctx, const Args&) { return account(ctx, e); };
    return c;
}

}  // namespace korvane::cli
