// The simulator's routes, driven through the real client: replies, errors and configuration semantics.
#include "base/context.h"
#include "ipc/client.h"
#include "ipc/config.h"
#include "helpers.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace korvane {
namespace {

using testsupport::SimConfig;
using simtest::codeOf;
using simtest::start;
using testsupport::SimProcess;

// A fresh simulator starts signed out. Status is read first, then each account route is checked
// for the "not_signed_in" code instead of data.
TEST(SimRoutes, SignedOutServiceReportsItselfAndRefusesAccountRoutes) {
    auto sim = start();
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();

    auto st = c.Status(ctx);
    ASSERT_TRUE(st) << st.error().Text();
    EXPECT_EQ(st->State, "disconnected");
    EXPECT_EQ(st->Engine, "simulated");
    EXPECT_EQ(st->Version, "v2.3.0");
    EXPECT_FALSE(st->Authenticated);
    EXPECT_FALSE(st->Account);
    // An update is already reported as available before any sign-in, so update state does not wait
    // for an account.
    EXPECT_TRUE(ipc::Available(st->Update));

    // codeOf yields the service's error code, or a text naming a non-service error, so a transport
    // failure shows up in the message instead of matching by accident.
    EXPECT_EQ(codeOf(c.Locations(ctx).err()), "not_signed_in");
    EXPECT_EQ(codeOf(c.Connect(ctx, {}).err()), "not_signed_in");
    EXPECT_EQ(codeOf(c.Probe(ctx, {"DE", false}).err()), "not_signed_in");
    auto ls = c.LoginState(ctx);
    ASSERT_TRUE(ls);
    EXPECT_EQ(ls->Status, "none");
    // Logout returns an error value; false means none, so signing out while already signed out has
    // to succeed.
    EXPECT_FALSE(c.Logout(ctx)) << "signing out twice is harmless";
}

// "--signed-in" starts the simulator with an account, so the location, connect and probe routes
// answer with data.
TEST(SimRoutes, LocationsConnectDisconnectAndProbe) {
    auto sim = start({"--signed-in"});
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();

    auto locs = c.Locations(ctx);
    ASSERT_TRUE(locs);
    // At least 40 locations are expected. US and IS are looked up because one carries a name and
    // the other an empty one.
    EXPECT_GE(locs->size(), 40u);
    // The lambda returns an iterator into locs; each use compares it with locs->end() before
    // dereferencing.
    auto find = [&](std::string_view code) {
        return std::find_if(locs->begin(), locs->end(), [&](const ipc::Location& l) { return l.CountryCode == code; });
    };
    ASSERT_NE(find("US"), locs->end());
    EXPECT_EQ(find("US")->Name, "USA");
    ASSERT_NE(find("IS"), locs->end());
    // The IS entry has an empty Name, so clients must cope with a location that has no display
    // name.
    EXPECT_EQ(find("IS")->Name, "");

    // An empty country with the second field true asks for the fastest location, which the
    // simulator resolves to NL.
    auto up = c.Connect(ctx, {"", true});
    ASSERT_TRUE(up) << up.error().Text();
    EXPECT_EQ(up->State, "connected");
    EXPECT_EQ(up->Country, "NL") << "the fastest location";
    EXPECT_FALSE(up->ConnectedAt.IsZero());
    EXPECT_FALSE(up->ServerAddress.empty());
    EXPECT_FALSE(up->SessionID.empty());

    // Connecting while already connected switches location. Lower-case "de" is accepted, and the
    // reply carries the upper-case code and the full name.
    auto switched = c.Connect(ctx, {"de", false});
    ASSERT_TRUE(switched) << switched.error().Text();
    EXPECT_EQ(switched->Country, "DE");
    EXPECT_EQ(switched->CountryName, "Germany");

    // An unknown code fails with bad_request rather than falling back to some other location.
    EXPECT_EQ(codeOf(c.Connect(ctx, {"XX", false}).err()), "bad_request");

    auto down = c.Disconnect(ctx);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->State, "disconnected");
    EXPECT_TRUE(down->Country.empty());

    // Neither a country nor fastest: the saved default location.
    ASSERT_TRUE(c.SetConfig(ctx, ipc::ConfigPatch("vpn", "country", "SE")));
    auto saved = c.Connect(ctx, {});
    ASSERT_TRUE(saved) << saved.error().Text();
    EXPECT_EQ(saved->Country, "SE");

    // Each case gives a country's expected probe outcome: whether it passes, the stage where it
    // stopped (empty on success), and whether an egress IP was reported. IN fails at "dns" yet
    // still reports egress; BR fails at "handshake" without it.
    struct ProbeCase {
        std::string country;
        bool ok;
        std::string stage;
        bool egress;
    };
    for (const auto& pc : std::vector<ProbeCase>{{"de", true, "", true}, {"IN", false, "dns", true}, {"BR", false, "handshake", false}}) {
        auto pr = c.Probe(ctx, {pc.country, false});
        ASSERT_TRUE(pr) << pc.country << ": " << pr.error().Text();
        EXPECT_EQ(pr->OK, pc.ok) << pc.country;
        // DNSOK follows OK in all three cases, BR included, even though its failure stage is the
        // handshake.
        EXPECT_EQ(pr->DNSOK, pc.ok) << pc.country;
        EXPECT_EQ(pr->Stage, pc.stage) << pc.country;
        EXPECT_EQ(!pr->EgressIP.empty(), pc.egress) << pc.country;
        if (!pc.ok) {
            EXPECT_FALSE(pr->Error.empty()) << pc.country;
        }
    }
    // Probe checks the country the same way Connect does.
    EXPECT_EQ(codeOf(c.Probe(ctx, {"ZZ", false}).err()), "bad_request");
}

// The test checks three things: a patch changes only the keys it names, the reply is the whole
// document, and the change reaches config.yaml.
TEST(SimRoutes, PatchSetsExactlyTheKeysSentAndPersists) {
    auto sim = start();
    ASSERT_TRUE(sim);
    auto c = sim->Client();
    auto ctx = base::Background();

    auto before = c.Config(ctx);
    ASSERT_TRUE(before);
    EXPECT_EQ((*before)["vpn"]["obfuscation"], "tls") << "a key no client knows";
    ASSERT_TRUE(ipc::HasSection(*before, "update"));

    auto after = c.SetConfig(ctx, ipc::ConfigPatch("vpn", "auto_reconnect", false));
    ASSERT_TRUE(after) << after.error().Text();
    // The expected result is the earlier document with exactly one key changed. Comparing whole
    // documents catches any key that was added or dropped.
    ipc::Config want = *before;
    want["vpn"]["auto_reconnect"] = false;
    EXPECT_EQ(*after, want);

    // The whole section sent back with one key changed, as the command-line tool does.
    ipc::Config section = ipc::Json::object();
    // The section is copied from the previous reply, so every key is sent back unchanged except
    // country.
    section["vpn"] = (*after)["vpn"];
    section["vpn"]["country"] = "de";
    auto whole = c.SetConfig(ctx, section);
    ASSERT_TRUE(whole) << whole.error().Text();
    EXPECT_EQ((*whole)["vpn"]["country"], "de");
    EXPECT_EQ((*whole)["vpn"]["obfuscation"], "tls");
    // The update section was not in the patch, so it must come back unchanged.
    EXPECT_EQ((*whole)["update"], (*before)["update"]);

    // The saved file is read from the simulator's root. It must contain the key in the quoted form
    // this search string matches.
    std::ifstream file(sim->Root() + "/config.yaml");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("\"auto_reconnect\": false"), std::string::npos) << text;

    struct Bad {
        const char* name;
        const char* patch;
    };
    // Every patch here is rejected whole. The six cases are a wrongly typed value, an unknown
    // country, two sections at once, an unknown section, a section that is not an object, and a
    // document that is not an object.
    for (const auto& b : std::vector<Bad>{
             {"wrong type", R"({"vpn":{"auto_reconnect":"yes"}})"},
             {"unknown country", R"({"vpn":{"country":"XX"}})"},
             {"two sections", R"({"vpn":{"auto_connect":true},"update":{"check":false}})"},
             {"unknown section", R"({"nope":{"a":1}})"},
             {"section not an object", R"({"vpn":true})"},
             {"not an object", R"([1,2])"},
         }) {
        auto r = c.SetConfig(ctx, ipc::Json::parse(b.patch));
        EXPECT_EQ(codeOf(r.err()), "bad_request") << b.name;
    }
    // After all six rejections the document must still equal the last accepted one, so no rejected
    // patch applied part of its keys.
    auto unchanged = c.Config(ctx);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(*unchanged, *whole) << "a rejected patch changes nothing";
}

// "--no-update-section" leaves the update section out of the document while the vpn section stays.
TEST(SimRoutes, NoUpdateSectionFlag) {
    auto sim = start({"--no-update-section"});
    ASSERT_TRUE(sim);
    auto doc = sim->Client().Config(base::Background());
    ASSERT_TRUE(doc);
    EXPECT_FALSE(ipc::HasSection(*doc, "update"));
    EXPECT_TRUE(ipc::HasSection(*doc, "vpn"));
}

// Raw writes the method, path and body straight to the socket, skipping the client's encoding.
// Each malformed request must still get a JSON envelope with Success false and the code
// bad_request.
TEST(SimRoutes, MalformedRequestsGetBadRequestEnvelopes) {
    auto sim = start({"--signed-in"});
    ASSERT_TRUE(sim);
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        const char* body;
    };
    for (const auto& k : std::vector<Case>{
             {"body not JSON", "POST", "/v1/vpn/connect", "{not json"},
             {"body of the wrong shape", "POST", "/v1/vpn/connect", R"({"country":5})"},
             {"patch not JSON", "PATCH", "/v1/config", "]"},
             {"unknown route", "GET", "/v1/nothing", ""},
             {"wrong method", "DELETE", "/v1/status", ""},
             {"update body of the wrong shape", "POST", "/v1/update/apply", R"({"restart":"yes"})"},
         }) {
        // A failed Raw means the transport failed; this assertion keeps that case apart from an
        // error reply.
        auto r = sim->Raw(k.method, k.path, k.body);
        ASSERT_TRUE(r) << k.name << ": " << r.error().Text();
        auto env = ipc::DecodeEnvelope(r->body);
        ASSERT_TRUE(env) << k.name << ": " << r->body;
        EXPECT_FALSE(env->Success) << k.name;
        ASSERT_TRUE(env->Error) << k.name;
        EXPECT_EQ(env->Error->Code, "bad_request") << k.name;
    }
}

TEST(SimRoutes, GarbageOnTheWireAndSilentConnectionsAreSurvived) {
    auto sim = start();
    ASSERT_TRUE(sim);
    // A request line that is not HTTP.
    auto garbage = sim->Raw("NOT HTTP AT ALL\x01", "/", "");
    // Even a request line that is not HTTP gets status 400 and an envelope, not a dropped
    // connection.
    ASSERT_TRUE(garbage) << garbage.error().Text();
    EXPECT_EQ(garbage->status, 400);
    auto env = ipc::DecodeEnvelope(garbage->body);
    ASSERT_TRUE(env && env->Error) << garbage->body;
    EXPECT_EQ(env->Error->Code, "bad_request");
    // A body over the limit.
    auto huge = sim->Raw("PATCH", "/v1/config", std::string(2 << 20, ' '));
    ASSERT_TRUE(huge) << huge.error().Text();
    EXPECT_EQ(huge->status, 400);
    // Discovery probes: connections opened and closed without a word.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(sim::UnixAnswers(sim->Socket()));
    EXPECT_TRUE(sim->Client().Status(base::Background()));
}

// With cfg.tcp set, the simulator also listens on TCP and writes a token to state/ipc.token. Both
// that file and the unix socket must have mode 0600.
TEST(SimRoutes, TCPRequiresTheTokenFromTheStateDirectory) {
    SimConfig cfg;
    cfg.tcp = true;
    auto sim = start(std::move(cfg));
    ASSERT_TRUE(sim);
    ASSERT_FALSE(sim->TCPEndpoint().empty());
    std::string token = sim->Token();
    // 64 characters is 32 bytes in hex.
    EXPECT_EQ(token.size(), 64u) << "256 random bits in hex";
    struct stat st {};
    ASSERT_EQ(::stat((sim->Root() + "/state/ipc.token").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    struct stat sock {};
    ASSERT_EQ(::stat(sim->Socket().c_str(), &sock), 0);
    EXPECT_EQ(sock.st_mode & 0777, 0600u) << "the unix socket is owner-only";

    auto ctx = base::Background();
    // This is the harness-built client. Its Status must succeed, in contrast with the clients
    // built below from wrong tokens.
    auto ok = sim->Client(std::chrono::seconds(5), {}, true).Status(ctx);
    EXPECT_TRUE(ok) << ok.error().Text();
    auto ep = ipc::ParseEndpoint(sim->TCPEndpoint());
    // Three wrong tokens are tried: empty, arbitrary, and the real token plus one character, which
    // would catch a prefix comparison. Plain requests and the event stream must both refuse with
    // "unauthorized".
    for (const std::string& wrong : {std::string(), std::string("nope"), token + "x"}) {
        auto c = ipc::NewClient(*ep, wrong, std::chrono::seconds(5));
        EXPECT_EQ(codeOf(c.Status(ctx).err()), "unauthorized") << "token " << wrong;
        // The callback ignores every event. Events returns the error that ended the stream, which
        // here is the refusal.
        base::Error streamErr = c.Events(ctx, [](auto, auto&, auto) {});
        EXPECT_EQ(codeOf(streamErr), "unauthorized");
    }
}

// KORVANE_TOKEN in the simulator's environment replaces the random token, and a client presenting
// that value is accepted.
TEST(SimRoutes, TokenFromTheEnvironment) {
    SimConfig cfg;
    cfg.tcp = true;
    cfg.env = {{"KORVANE_TOKEN", "fixed-token"}};
    auto sim = start(std::move(cfg));
    ASSERT_TRUE(sim);
    EXPECT_EQ(sim->Token(), "fixed-token");
    auto ep = ipc::ParseEndpoint(sim->TCPEndpoint());
    EXPECT_TRUE(ipc::NewClient(*ep, "fixed-token", std::chrono::seconds(5)).Status(base::Background()));
}

}  // namespace
}  // namespace korvane
