/*
 * Checks the JSON codecs of the IPC records and the config helpers. Records decode and re-encode
 * byte for byte in their key order. Missing or null fields read as empty values, while wrong
 * types, out-of-range numbers and malformed text fail. Envelopes keep their data as raw text, and
 * input nested past the depth limit is refused.
 */
#include "ipc/config.h"
#include "ipc/event_lines.h"
#include "ipc/records.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace korvane::ipc {
namespace {

TEST(Records, StatusRoundTripsInKeyOrder) {
    // Every key is listed in the order Encode writes it, so the final equality checks decoding and
    // a byte-exact re-encode at once.
    const std::string text =
        R"({"state":"connected","country":"DE","country_name":"Germany","server_address":"de-1.example:443",)"
        R"("session_id":"s1","connected_at":"2026-12-17T10:00:00+01:00","stats":{"rx_bytes":10,"tx_bytes":20,)"
        R"("uptime_seconds":30,"rx_bytes_per_sec":1,"tx_bytes_per_sec":2},"reconnect":{"attempt":2,)"
        R"("next_retry_at":"2026-12-17T10:00:05Z"},"authenticated":true,"account":{"id":"a1",)"
        R"("email":"a@b.c","anonymous":false},"engine":"simulated","version":"v1.2.3",)"
        R"("daemon_uptime_seconds":99,"update":{"status":"available","current":"v1.2.3","latest":"v1.3.0",)"
        R"("restart_pending":false}})";
    auto s = Decode<Status>(text);
    ASSERT_TRUE(s) << s.error().Text();
    // The instant keeps its offset in seconds: +01:00 is 3600.
    EXPECT_EQ(s->ConnectedAt.Offset(), 3600);
    EXPECT_EQ(s->Reconnect->Attempt, 2);
    EXPECT_TRUE(Available(s->Update));
    EXPECT_EQ(Encode(*s), text);
}

TEST(Records, MissingAndNullMeanEmpty) {
    // An unknown state string is accepted as it is, an unknown key is skipped, and null optional
    // objects read as absent.
    auto s = Decode<Status>(R"({"state":"weird","account":null,"update":null,"unknown":[1,2]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Stats.RxBytes, 0);
    EXPECT_FALSE(s->Account);
    EXPECT_FALSE(Available(s->Update));
    // stats, authenticated, engine, version and daemon_uptime_seconds are written even at their
    // zero values; the absent country, connected_at, reconnect, account and update are left out.
    EXPECT_EQ(Encode(*s),
              R"({"state":"weird","stats":{"rx_bytes":0,"tx_bytes":0,"uptime_seconds":0,"rx_bytes_per_sec":0,)"
              R"("tx_bytes_per_sec":0},"authenticated":false,"engine":"","version":"","daemon_uptime_seconds":0})");
    // A whole document of null decodes to a default Status.
    auto null = Decode<Status>("null");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->State, "");
}

TEST(Records, WrongTypesAndBadTextFail) {
    // Each case fails differently: a number where a string belongs, a string where an object
    // belongs, an unparsable instant, text after the object, and text that is not JSON.
    EXPECT_FALSE(Decode<Status>(R"({"state":5})"));
    EXPECT_FALSE(Decode<Status>(R"({"stats":"x"})"));
    EXPECT_FALSE(Decode<Status>(R"({"connected_at":"yesterday"})"));
    EXPECT_FALSE(Decode<Status>(R"({"state":"connected"} trailing)"));
    EXPECT_FALSE(Decode<LoginState>("<html>"));
    // Numbers that are not whole or do not fit 64 bits are wrong types, never a wrapped or undefined value.
    for (auto bad : {"1.5", "9223372036854775808", "18446744073709551615", "77777777777777777771", "1e19",
                     "-1e19", "1e400"}) {
        // The doubled braces are fmt escapes, so each case becomes {"stats":{"rx_bytes":<bad>}}.
        EXPECT_FALSE(Decode<Status>(fmt::format(R"({{"stats":{{"rx_bytes":{}}}}})", bad))) << bad;
    }
    // The largest 64-bit value decodes exactly; one more, as in the list above, fails.
    EXPECT_EQ(Decode<Status>(R"({"stats":{"rx_bytes":9223372036854775807}})")->Stats.RxBytes, INT64_MAX);
    // A number in exponent form is accepted when it is whole and in range.
    EXPECT_EQ(Decode<Status>(R"({"stats":{"rx_bytes":-9.2e18}})")->Stats.RxBytes, -9200000000000000000);
}

TEST(Records, InstantsAndOmission) {
    // The empty braces leave ExpiresAt as the zero instant.
    LoginResponse r{"ABCD-EFGH", "http://127.0.0.1/x", {}, 5};
    // The zero instant is written out as the zero timestamp rather than omitted, and it decodes
    // back to zero.
    EXPECT_EQ(Encode(r),
              R"({"user_code":"ABCD-EFGH","verification_uri":"http://127.0.0.1/x",)"
              R"("expires_at":"0001-01-01T00:00:00Z","interval_seconds":5})");
    auto back = Decode<LoginResponse>(Encode(r));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->ExpiresAt.IsZero());
    // Omission is decided per record: an empty string and a false restart flag vanish here, but
    // ProbeResult writes ok and dns_ok even when false.
    EXPECT_EQ(Encode(LoginRequest{}), "{}");
    EXPECT_EQ(Encode(ConnectRequest{}), "{}");
    EXPECT_EQ(Encode(ConnectRequest{"DE", true}), R"({"country":"DE","fastest":true})");
    EXPECT_EQ(Encode(UpdateApplyRequest{false, true}), R"({"restart":true})");
    EXPECT_EQ(Encode(ProbeResult{}), R"({"ok":false,"dns_ok":false})");
}

TEST(Records, EnvelopeKeepsRawDataAndIgnoresTrailingBytes) {
    // Unlike Decode, the envelope reader ignores text after the object.
    auto e = DecodeEnvelope(R"({"success":true,"data":{"b":1,"a":[true,null]}} garbage)");
    ASSERT_TRUE(e) << e.error().Text();
    EXPECT_TRUE(e->Success);
    // The data keeps its raw text, with "b" still before "a".
    EXPECT_EQ(e->Data, R"({"b":1,"a":[true,null]})");
    auto f = DecodeEnvelope(R"({"success":false,"error":{"code":"conflict","message":"busy"}})");
    ASSERT_TRUE(f && f->Error);
    // ToError joins the code and the message as "code: message" and keeps an ipc Error that
    // base::As can recover.
    base::Error err = ToError(*f->Error);
    EXPECT_EQ(err.Text(), "conflict: busy");
    ASSERT_NE(base::As<Error>(err), nullptr);
    EXPECT_EQ(base::As<Error>(err)->Code, "conflict");
    EXPECT_FALSE(DecodeEnvelope("<html>bad gateway</html>"));
}

TEST(Records, LocationsList) {
    auto l = Decode<std::vector<Location>>(R"([{"country_code":"DE","name":"Germany"},{"country_code":"CI"}])");
    ASSERT_TRUE(l);
    ASSERT_EQ(l->size(), 2u);
    EXPECT_EQ((*l)[1].Name, "");
    EXPECT_EQ(Encode(*l), R"([{"country_code":"DE","name":"Germany"},{"country_code":"CI"}])");
}

TEST(Config, LenientReadsAndOneKeyPatch) {
    // "auto_connect" holds a string, so ConfigBool reads it as false instead of failing.
    auto doc = ParseJSON(R"({"vpn":{"country":"DE","auto_connect":"yes","extra":1},"update":{"check":true},"z":{}})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(ConfigString(*doc, config::VPN, config::Country), "DE");
    EXPECT_FALSE(ConfigBool(*doc, config::VPN, config::AutoConnect));  // wrong type reads as false
    EXPECT_TRUE(ConfigBool(*doc, config::Update, config::Check));
    EXPECT_FALSE(HasSection(*doc, "missing"));
    // Dumping keeps the key order and the unknown "extra" and "z".
    EXPECT_EQ(DumpJSON(*doc), R"({"vpn":{"country":"DE","auto_connect":"yes","extra":1},"update":{"check":true},"z":{}})");
    // A patch carries only the one section and key.
    EXPECT_EQ(DumpJSON(ConfigPatch(config::VPN, config::AutoReconnect, true)), R"({"vpn":{"auto_reconnect":true}})");
}

}  // namespace
}  // namespace korvane::ipc

namespace korvane::ipc {
namespace {

// A hostile service nests a reply's data, or an event that nobody reads, far deeper than any record: the
// decoders refuse it instead of overflowing the stack.
TEST(Records, DeeplyNestedDataIsADecodingError) {
    // 100000 levels of brackets, far past the 64-level limit.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto envelope = DecodeEnvelope(R"({"success":true,"data":)" + deep + "}");
    ASSERT_FALSE(envelope);
    EXPECT_EQ(envelope.error().Text(), "JSON nested deeper than 64 levels");
    EXPECT_FALSE(Decode<Status>(deep));
    // An event of unknown type is still parsed deeply enough to be refused.
    EXPECT_FALSE(ParseEventLine(R"(data: {"type":"mystery","at":"2026-01-01T00:00:00Z","data":)" + deep + "}"));
    // Within the limit, an unknown nested value passes through.
    auto ok = Decode<Event>(R"({"type":"x","data":[[[[1]]]]})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Data, "[[[[1]]]]");
}

}  // namespace
}  // namespace korvane::ipc
