/*
 * Turns errors and status texts into sentences for people. friendly looks up a start hint only for
 * an unreachable service, then passes it to friendlyWith. friendlyWith tests refused access, then
 * unreachable, then a service error code (worded by byCode), then the unsafe-directory error, and
 * otherwise falls back to the error's own text. capitalise strips a one-word prefix and
 * upper-cases the first code point through firstRune and toUpper. friendlyState matches
 * lower-cased phrases in a fixed order.
 */
#include "cli/friendly.h"

#include "base/utf8.h"

#include "discover/discover.h"
#include "ipc/dial.h"
#include "ipc/endpoint.h"
#include "ipc/records.h"
#include "platform/privatedir.h"
#include "platform/texts.h"
#include "service/service.h"

#include <algorithm>
#include <cstdint>

namespace korvane::cli {

namespace {

constexpr std::string_view kSeeDebug = "Run `kvctl debug` for the details, or check the logs.";

// The upper-case form of one code point, for the scripts whose case pairs are a fixed offset apart.
char32_t toUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // Latin-1, Greek and basic Cyrillic small letters sit 32 above their capitals, so é 0xE9 gives
    // É 0xC9 and ω 0x3C9 gives Ω 0x3A9. 0xF7 and 0x3C2 are excluded from that shift.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F)) {
        return c - 32;
    }
    // This Cyrillic range sits 80 above its capitals.
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A pairs capital and small letters side by side. In most of the block the
    // small letter is the odd one, but in 0x139–0x148 and 0x179–0x17E it is the even one, so ż
    // 0x17C gives Ż 0x17B. The listed exceptions, and capitals themselves, come back unchanged.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    }
    return c;
}

// Decodes the first code point of s; `len` is its length in bytes (1 for an invalid byte, left unchanged).
char32_t firstRune(std::string_view s, size_t& len) {
    // cont checks that n more bytes exist and that each is a 10xxxxxx continuation byte. A
    // truncated or malformed sequence falls through to U+FFFD with len 1, which toUpper leaves
    // alone, so capitalise then returns the text unchanged.
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    auto cont = [&](size_t n) {
        if (s.size() < n + 1) return false;
        for (size_t i = 1; i <= n; ++i) {
            if ((b(i) & 0xC0) != 0x80) return false;
        }
        return true;
    };
    len = 1;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0 && cont(1)) {
        len = 2;
        return static_cast<char32_t>(((c & 0x1F) << 6) | (b(1) & 0x3F));
    }
    if ((c & 0xF0) == 0xE0 && cont(2)) {
        len = 3;
        return static_cast<char32_t>(((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    }
    if ((c & 0xF8) == 0xF0 && cont(3)) {
        len = 4;
        return static_cast<char32_t>(((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                                     (b(3) & 0x3F));
    }
    return 0xFFFD;
}

// Lowers ASCII only; other bytes, including UTF-8 ones, pass unchanged, which suffices for the
// ASCII phrases friendlyState searches for.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

std::string twoLines(std::string_view a, std::string_view b) {
    std::string out(a);
    out.append("\n").append(b);
    return out;
}

// The code is compared against each known constant in turn. Any other code falls back to the
// service's message through capitalise, so "country: \"XX\" is not offered" becomes "\"XX\" is not
// offered".
std::string byCode(const ipc::Error& e) {
    namespace code = ipc::code;
    const std::string& c = e.Code;
    if (c == code::Conflict) return "Korvane is busy with another request. Try again in a moment.";
    if (c == code::RateLimited) return "Too many requests. Wait a moment and try again.";
    if (c == code::Unauthorized) {
        return twoLines("You don't have permission to control Korvane.", platform::RunAsAdministrator());
    }
    if (c == code::EngineError) return twoLines("Couldn't bring the tunnel up.", kSeeDebug);
    if (c == code::LoginDenied) return "The sign-in was declined in the browser.";
    if (c == code::LoginExpired) return "That sign-in request expired. Run: kvctl login";
    if (c == code::NotSignedIn) return "You're not signed in. Run: kvctl login";
    if (c == code::InternalError) return twoLines("Something went wrong inside Korvane.", kSeeDebug);
    if (c == code::UpstreamError) return "Can't reach Korvane right now. Check your internet connection.";
    if (c == code::DaemonStopping) return "Korvane is shutting down.";
    if (c == code::NoNodesAvailable) return "No servers are available right now. Try again in a moment.";
    // bad_request, not_supported and every other code: the service's own message.
    return capitalise(e.Message);
}

}  // namespace

std::string capitalise(std::string_view text) {
    if (text.empty()) return "";
    // The prefix is dropped only when it holds no space, and only the first one. "a: b: c" becomes
    // "B: c", while "sign-in failed: x" keeps its prefix.
    if (auto colon = text.find(": "); colon != std::string_view::npos) {
        if (text.substr(0, colon).find(' ') == std::string_view::npos) text.remove_prefix(colon + 2);
    }
    // A text that was only a prefix, such as "prefix: ", is empty by now.
    if (text.empty()) return "";
    size_t len = 0;
    char32_t first = firstRune(text, len);
    char32_t upper = toUpper(first);
    // Text whose first character toUpper does not change, such as a digit or an invalid byte, is
    // returned as is.
    if (upper == first) return std::string(text);
    std::string out;
    base::AppendUTF8(out, upper);
    out.append(text.substr(len));
    return out;
}

std::string friendlyState(std::string_view lastError) {
    // The checks run in order, so a text containing both "timeout" and "no nodes" is reported as
    // missing servers.
    std::string t = lower(lastError);
    auto has = [&](std::string_view p) { return t.find(p) != std::string::npos; };
    if (has("sign in again") || has("not signed in")) return "Your session expired. Run: kvctl login";
    if (has("no nodes") || has("no_nodes")) return "No servers were available.";
    if (has("network is unreachable") || has("no such host") || has("connection refused") || has("timeout")) {
        return "Couldn't reach the network.";
    }
    return "Couldn't connect \u2014 run `kvctl debug` for details.";
}

std::string startHint() {
    // An empty hint from the service manager means it offers no start command, so the platform's
    // advice is used instead.
    std::string hint = service::Hint(service::OpStart);
    if (hint.empty()) return std::string(platform::StartFromServices());
    return "Start it with: " + hint;
}

std::string friendlyWith(const base::Error& err, std::string_view hint) {
    if (!err) return "";
    // Refused access is tested first, so it wins even when the error also matches unreachable.
    if (base::Is(err, discover::ErrAccessDenied) || ipc::IsAccessDenied(err)) {
        return twoLines("Korvane is running, but you don't have permission to control it.",
                        platform::RunAsAdministrator());
    }
    if (base::Is(err, ipc::ErrUnreachable)) return twoLines("Korvane isn't running.", hint);
    // base::As also finds a wrapped service error: "connect: x" around daemon_stopping still
    // becomes "Korvane is shutting down."
    if (const auto* e = base::As<ipc::Error>(err)) return byCode(*e);
    if (base::Is(err, platform::ErrUnsafeDir)) return twoLines(capitalise(err.Text()), platform::UnsafeDirAdvice());
    return capitalise(err.Text());
}

std::string friendly(const base::Error& err) {
    // The start hint is worked out only for the case friendlyWith words as "isn't running", so
    // other errors never consult the service manager.
    bool unreachable = err && !base::Is(err, discover::ErrAccessDenied) && base::Is(err, ipc::ErrUnreachable);
    return friendlyWith(err, unreachable ? startHint() : std::string());
}

}  // namespace korvane::cli
