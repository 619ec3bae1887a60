/*
 * Tests the CLI's human-facing output: the status block in plain and coloured form, account
 * labels, JSON indenting and escaping, the login helpers, the `set` parsers and watch event lines.
 * Each test builds records by hand and compares the whole rendered text, so any change in spacing,
 * wording or escape codes in the printers fails here. Printing goes into a ui::Buffer through a
 * ui::Printer, and the Printer's caps decide between plain ASCII words and glyphs with escape
 * sequences.
 */
#include "cli/commands.h"
#include "cli/jsonout.h"
#include "cli/status.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace korvane::cli {
namespace {

using namespace std::chrono_literals;

// Renders one status and returns the text. Default caps give the plain form, with "*" and
// "down"/"up" instead of glyphs and no escapes.
std::string statusText(const ipc::Status& s, ui::Caps caps = {}) {
    ui::Buffer b;
    printStatus(ui::Printer(b, caps), &s);
    return b.Text();
}

TEST(PrintStatus, Connected) {
    ipc::Status s;
    s.State = "connected";
    s.Country = "DE";
    s.CountryName = "Germany";
    s.LastError = "old failure";
    // Rendered as "down 1.5 KiB" (1536 / 1024), "up 20 B" and "1h 2m" (3725 s without its 5 s).
    // LastError is not shown because printStatus prints a reason only when the state is not
    // connected.
    s.Stats = {1536, 20, 3725, 0, 0};
    s.Authenticated = true;
    s.Account = ipc::Account{"u1", "ana@example.com", "", false};
    // The status is "available" and RestartPending is false, so the Update line reads "v2.4.0
    // available" followed by the hint.
    s.Update = ipc::UpdateState{"available", "v2.3.0", "v2.4.0", {}, false, ""};
    EXPECT_EQ(statusText(s),
              "\n"
              "  * Connected      Germany\n"
              "    Connected for  1h 2m\n"
              "    Transferred    down 1.5 KiB   up 20 B\n"
              "\n"
              "    Account        ana@example.com\n"
              "    Update         v2.4.0 available \u2014 run: kvctl update\n"
              "\n");
    // The same block with colour and Unicode caps. The text and column padding stay the same, and
    // escape sequences wrap the symbol, label, dimmed and warning parts, with arrows replacing
    // "down"/"up".
    EXPECT_EQ(statusText(s, {true, true, 80}),
              "\n"
              "  \x1b[32m\u25CF\x1b[0m \x1b[1;32mConnected\x1b[0m      Germany\n"
              "    \x1b[2mConnected for\x1b[0m  1h 2m\n"
              "    \x1b[2mTransferred\x1b[0m    \x1b[2m\u2193\x1b[0m 1.5 KiB   \x1b[2m\u2191\x1b[0m 20 B\n"
              "\n"
              "    \x1b[2mAccount\x1b[0m        ana@example.com\n"
              "    \x1b[2mUpdate\x1b[0m         \x1b[33mv2.4.0 available\x1b[0m \x1b[2m\u2014 run: kvctl update\x1b[0m\n"
              "\n");
}

TEST(PrintStatus, NotConnected) {
    ipc::Status s;
    s.State = "sideways";  // unknown states read as disconnected
    s.Country = "FR";
    s.LastError = "dial tcp: connection refused";
    s.Account = ipc::Account{"u1", "", "Ana", false};  // present, but not authenticated
    // The retry time is already 5 s in the past, and printStatus clamps negative seconds to 0, so
    // the line reads "in 0s". There is no Transferred line because the state is not connected.
    s.Reconnect = ipc::Reconnect{2, base::Time::Now().Add(-5s)};
    // RestartPending is checked before Status, so "current" still yields "installed".
    s.Update = ipc::UpdateState{"current", "v2.3.0", "v2.4.0", {}, true, ""};
    EXPECT_EQ(statusText(s),
              "\n"
              "  - Disconnected   FR\n"
              "    Retrying       in 0s\n"
              "    Reason         Couldn't reach the network.\n"
              "\n"
              "    Account        not signed in \u2014 run: kvctl login\n"
              "    Update         v2.4.0 installed \u2014 run: kvctl update\n"
              "\n");
    // "error" maps to the Fail symbol ("x") and "Not connected". About 3.4 s left rounds to 3 s,
    // and only a substring is checked because the rest is unchanged.
    s.State = "error";
    s.Reconnect->NextRetryAt = base::Time::Now().Add(3s + 400ms);
    EXPECT_NE(statusText(s).find("  x Not connected  FR\n    Retrying       in 3s\n"), std::string::npos);
}

// Every case is authenticated. The e-mail is appended after the name only when it differs from it
// and the account is not a guest. With no name and no e-mail the fallback "Signed in" is shown.
TEST(PrintStatus, AccountLabels) {
    struct Case {
        ipc::Account a;
        const char* field;
    } cases[] = {
        {{"1", "ana@example.com", "Ana", false}, "Ana - ana@example.com"},
        {{"1", "ana@example.com", "ana@example.com", false}, "ana@example.com"},
        {{"1", "", "", false}, "Signed in"},
        {{"1", "g@example.com", "", true}, "Guest"},
        {{"1", "", "Blue Fox", true}, "Guest (Blue Fox)"},
    };
    for (const auto& c : cases) {
        ui::Buffer b;
        ipc::Status s;
        s.Authenticated = true;
        s.Account = c.a;
        printAccount(ui::Printer(b, {}), s);
        EXPECT_EQ(b.Text(), std::string("    Account        ") + c.field + "\n");
    }
}

TEST(PrintJSON, IndentsAndEscapes) {
    EXPECT_EQ(IndentJSON(R"({"a":[1,{"b":"<x> & \"y\""}],"e":{},"f":[],"g":null})"),
              "{\n"
              "  \"a\": [\n"
              "    1,\n"
              "    {\n"
              "      \"b\": \"\\u003cx\\u003e \\u0026 \\\"y\\\"\"\n"
              "    }\n"
              "  ],\n"
              "  \"e\": {},\n"
              "  \"f\": [],\n"
              "  \"g\": null\n"
              "}");
    ui::Buffer b;
    // The empty second field does not appear in the output, which holds only "country_code".
    ipc::Location l{"DE", ""};
    printJSON(b, std::vector<ipc::Location>{l});
    EXPECT_EQ(b.Text(), "[\n  {\n    \"country_code\": \"DE\"\n  }\n]\n");
}

TEST(Login, SpacedCodesAndExpiry) {
    // Eight characters are spaced and five are left as is. The six-character code shows that
    // letters are counted as whole UTF-8 characters, not bytes.
    EXPECT_EQ(spaced("ABCD1234"), "A B C D 1 2 3 4");
    EXPECT_EQ(spaced("ABCDE"), "ABCDE");
    EXPECT_EQ(spaced("ÅBCDÉF"), "Å B C D É F");
    base::Time now = base::Time::FromUnix(1000000);
    struct Case {
        std::chrono::seconds left;
        const char* count;
    } cases[] = {{20s, "1 minute"}, {89s, "1 minute"}, {90s, "2 minutes"}, {9min + 40s, "10 minutes"}};
    for (const auto& c : cases) {
        EXPECT_EQ(expiryLabel(now.Add(c.left), now),
                  fmt::format("Waiting for approval \u2014 expires in {}, Ctrl-C to cancel", c.count))
            << c.left.count();
    }
    // A zero expiry time drops the "expires in" part entirely.
    EXPECT_EQ(expiryLabel(base::Time(), now), "Waiting for approval \u2014 Ctrl-C to cancel");
    // Half a minute rounds up.
    EXPECT_EQ(expiryLabel(now.Add(2min + 30s), now), expiryLabel(now.Add(3min), now));
    EXPECT_EQ(expiryLabel(now.Add(2min + 29s), now), expiryLabel(now.Add(2min), now));
}

// Only http and https pass, with the scheme lowercased in the result. Other schemes, a missing
// scheme or an empty host are refused, and URL parse failures are wrapped with the offending text
// quoted.
TEST(Login, BrowserLinks) {
    struct Case {
        const char* link;
        const char* result;  // the link to open, or the error
        bool ok;
    } cases[] = {
        {"https://example.com/device?code=AB", "https://example.com/device?code=AB", true},
        {"HTTP://user@127.0.0.1:8080/x", "http://user@127.0.0.1:8080/x", true},
        {"http://[::1]:9/x", "http://[::1]:9/x", true},
        {"file:///etc/passwd", "refusing to open a \"file\" url", false},
        {"javascript:alert(1)", "refusing to open a \"javascript\" url", false},
        {"example.com/device", "refusing to open a \"\" url", false},
        {"https:///path", "verification url has no host", false},
        {"https://", "verification url has no host", false},
        {"https://a.com/\n", "parse verification url: parse \"https://a.com/\\n\": invalid control character in URL",
         false},
        {"https://a.com/%zz", "parse verification url: parse \"https://a.com/%zz\": invalid URL escape", false},
    };
    for (const auto& c : cases) {
        auto r = checkBrowserURL(c.link);
        ASSERT_EQ(bool(r), c.ok) << c.link;
        EXPECT_EQ(c.ok ? *r : r.error().Text(), c.result) << c.link;
    }
}

TEST(Set, Parsers) {
    // Input is trimmed and uppercased, and every "any"-like word (case-insensitive, empty
    // included) means the fastest location, returned as "".
    EXPECT_EQ(*parseCountry(" de "), "DE");
    for (const char* any : {"", "Fastest", "any", "OFF", "auto", "none"}) EXPECT_EQ(*parseCountry(any), "") << any;
    EXPECT_EQ(parseCountry("zz").error().Text(), "\"ZZ\" is not a country code Korvane knows; run `kvctl locations`");
    EXPECT_EQ(parseCountry("deu").error().Text(),
              "\"deu\" is not a two-letter country code; run `kvctl locations` to see the list");
    EXPECT_TRUE(*parseOnOff("Yes"));
    EXPECT_TRUE(*parseOnOff(" enabled"));
    EXPECT_FALSE(*parseOnOff("0"));
    EXPECT_EQ(parseOnOff("maybe").error().Text(), "\"maybe\" is not on or off");
    EXPECT_EQ(describeCountry(""), "fastest available");
    EXPECT_EQ(describeCountry("DE"), "Germany (DE)");
    // An unknown code falls back to itself for its name.
    EXPECT_EQ(describeCountry("XX"), "XX (XX)");
}

TEST(Watch, EventLines) {
    ui::Buffer b;
    ui::Printer p(b, {});
    // The expected clock time is computed independently: shift the Unix time by the local offset,
    // then take it modulo a day, adding 86400 before the second modulo so negative values land in
    // 0..86399.
    base::Time at = base::Time::FromUnix(1700000000);
    base::Time local = at.In(base::LocalOffset(at));
    int64_t secs = ((local.Unix() + local.Offset()) % 86400 + 86400) % 86400;
    std::string t = fmt::format("{:02}:{:02}:{:02}", secs / 3600, secs / 60 % 60, secs % 60);
    struct Case {
        const char* type;
        const char* data;
        std::string want;
    } cases[] = {
        {"log", R"({"level":"info","message":"hi"})", t + "  log     [info] hi"},
        {"login", R"({"status":"pending"})", t + "  login   pending"},
        {"stats", R"({"rx_bytes":2048,"tx_bytes":5})", t + "  stats   down 2.0 KiB   up 5 B"},
        {"stats", "{not json", t + "  stats  "},
        {"error", R"({"code":"engine_error","message":"boom"})", t + "  error   engine_error: boom"},
        {"status", R"({"state":"connecting","country":"DE"})", t + "  status  Connecting - DE"},
        {"hello", R"({"state":"connected","country":"DE","country_name":"Germany"})", t + "  hello   Connected - Germany"},
        {"update", R"({"status":"available"})", t + "  update "},
    };
    // Each line is the time, then the type padded to a column, then a summary. When data is not
    // valid JSON or has nothing to summarise, only the padded type remains, as the "{not json" and
    // "update" cases show.
    for (const auto& c : cases) EXPECT_EQ(eventLine(p, c.type, at, c.data), c.want) << c.type << c.data;
}

}  // namespace
}  // namespace korvane::cli
