/*
 * Runs kvctl's diagnostic commands against the simulator and compares what they print: `debug` as
 * fixed sections, `debug --json` as text followed by a JSON object, `debug probe` under probe
 * results set through the simulator's "probe" fault, and `watch` and `events` following the
 * service's event stream until interrupted or ended. Each test starts its own simulator and points
 * kvctl at it with At, which sets KORVANE_ROOT to the simulator's root.
 */
#include "kvctl/e2e.h"

#include <csignal>

namespace korvane::kvctltest {
namespace {

using namespace std::chrono_literals;

TEST(Debug, SectionsAndJson) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    auto out = Kvctl({"debug"}, At(*sim));
    EXPECT_EQ(out.status, 0);
    const std::string root = sim->Root();
    // The privileged answer, the uptime and the check time change from run to run, so Masked turns
    // them into fixed letters; the paths are built from this simulator's root because each
    // simulator has its own.
    EXPECT_EQ(Masked(out.out, {{"privileged     (yes|no)", "privileged     P"},
                               {"uptime         [0-9a-z ]+", "uptime         T"},
                               {"checked        [-0-9T:+Z]+", "checked        C"}}),
              "  kvctl\n"
              "    version        v1.0.2\n"
              "    platform       linux/amd64\n"
              "    build          linux\n"
              "    privileged     P\n"
              "\n"
              "  endpoints\n"
              "    override       unix:" + root + "/run/korvaned.sock  (answering)\n"
              "\n"
              "  layout (override)\n"
              "    config         " + root + "/config.yaml\n"
              "    state          " + root + "/state\n"
              "    logs           " + root + "/logs\n"
              "    runtime        " + root + "/run\n"
              "\n"
              "  daemon\n"
              "    version        v2.3.0\n"
              "    engine         simulated\n"
              "    state          disconnected\n"
              "    uptime         T\n"
              "\n"
              "  updates\n"
              "    status         available\n"
              "    installed      v2.3.0\n"
              "    latest         v2.4.0\n"
              "    checked        C\n"
              "    needs restart  no\n");

    auto json = Kvctl({"debug", "--json"}, At(*sim));
    // The searched text spans the end of the layout section and the start of the JSON object, so
    // it checks both that the text sections still come first and that the object opens with the
    // daemon's state.
    EXPECT_NE(json.out.find("    runtime        " + root + "/run\n\n{\n  \"state\": \"disconnected\",\n"),
              std::string::npos)
        << json.out;
}

TEST(Debug, ProbeResults) {
    auto sim = StartSim({"--signed-in"});
    ASSERT_TRUE(sim);
    auto ok = Kvctl({"debug", "probe", "de"}, At(*sim));
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.err, "  Testing Germany\n");
    // rfind with position 0 only matches at the very start, so this checks that the output begins
    // with a blank line, the success headline and the country.
    EXPECT_EQ(ok.out.rfind("\n  + The node carries traffic and resolves names\n    country        DE\n", 0), 0u) << ok.out;
    EXPECT_NE(ok.out.find("    dns            working\n\n"), std::string::npos);

    struct Case {
        const char* result;
        const char* head;
    } cases[] = {{"dns", "  x Traffic flows but names do not resolve\n"}, {"handshake", "  x The node did not carry traffic\n"}};
    for (const auto& c : cases) {
        // Each fault sets the result the next probe reports; fmt::format turns the doubled braces
        // into literal ones, so for "dns" the body is {"result":"dns"}.
        ASSERT_TRUE(sim->Fault("probe", fmt::format(R"({{"result":"{}"}})", c.result)));
        // --fastest names no country, so the progress line on standard error is "  Testing" alone,
        // unlike "  Testing Germany" above.
        auto out = Kvctl({"debug", "probe", "--fastest"}, At(*sim));
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.err, "  Testing\n");
        EXPECT_NE(out.out.find(c.head), std::string::npos) << out.out;
        EXPECT_NE(out.out.find("    dns            failing\n"), std::string::npos) << out.out;
    }
}

TEST(Watch, FiltersTypesAndEndsQuietly) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    // The type list has a leading space and upper case; the status line expected below shows such
    // a list still selects status events.
    Process p({"watch", "--type", " STATUS,login"}, At(*sim));
    // The stream opens in the background: publish until the first line shows.
    bool seen = false;
    // At most 100 rounds of 20 ms, about two seconds, for the stream to open.
    for (int i = 0; i < 100 && !seen; ++i) {
        ASSERT_TRUE(sim->Fault("event", R"({"type":"status","data":{"state":"connecting","country":"DE"}})"));
        seen = p.WaitFor("  status  Connecting - DE\n", 20ms);
    }
    ASSERT_TRUE(seen);
    // The stats event is published before the login event, so once the login line shows, any stats
    // line would already have been printed; the check below finds none.
    ASSERT_TRUE(sim->Fault("event", R"({"type":"stats","data":{"rx_bytes":1}})"));
    ASSERT_TRUE(sim->Fault("event", R"({"type":"login","data":{"status":"pending"}})"));
    ASSERT_TRUE(p.WaitFor("  login   pending\n"));
    p.Signal(SIGINT);
    auto out = p.Wait();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(out.out.find("stats"), std::string::npos);
    // hello is the greeting the stream opens with, as the events run below shows; it is not among
    // the watched types.
    EXPECT_EQ(out.out.find("hello"), std::string::npos);

    // The service ending the stream ends the command successfully.
    Process j({"events", "--json"}, At(*sim));
    ASSERT_TRUE(j.WaitFor("\"type\": \"hello\""));
    // The "end" fault closes the stream from the service's side, with kvctl still running.
    ASSERT_TRUE(sim->Fault("end"));
    auto ended = j.Wait();
    EXPECT_EQ(ended.status, 0);
    // The hello event's "at" time varies, so only the output's beginning is compared.
    EXPECT_EQ(ended.out.rfind("{\n  \"type\": \"hello\",\n  \"at\": \"", 0), 0u) << ended.out;
}

}  // namespace
}  // namespace korvane::kvctltest
