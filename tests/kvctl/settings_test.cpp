/*
 * Runs end-to-end checks of `kvctl set` against a simulated service. Each run starts the binary
 * with At(*sim) options and compares the exit status and both output streams exactly. One test
 * walks every setting through valid and invalid values, then reads back both kvctl's listing and
 * the service's stored config. The other starts a simulator without an update section and checks
 * that the updates line disappears and that updates cannot be set.
 */
#include "kvctl/e2e.h"

namespace korvane::kvctltest {
namespace {

TEST(Set, EverySettingAndItsErrors) {
    auto sim = StartSim();
    ASSERT_TRUE(sim);
    auto show = Kvctl({"set"}, At(*sim));
    // A fresh simulator has no country, auto-connect off and update checks on.
    EXPECT_EQ(show.out, "\n    Location       fastest available\n    Auto-connect   off\n    Updates        on\n\n");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"set", "country", "de"}, 0, "  + Default location set to Germany (DE)\n", ""},
        {{"set", "location", "Fastest"}, 0, "  + Default location set to fastest available\n", ""},
        {{"set", "AUTOCONNECT", "Yes"}, 0, "  + Auto-connect enabled\n", ""},
        {{"set", "updates", "off"}, 0, "  + Update checks disabled\n", ""},
        {{"set", "country", "zz"}, 1, "", "\n  x \"ZZ\" is not a country code Korvane knows; run `kvctl locations`\n\n"},
        {{"set", "country", "deu"}, 1, "",
         "\n  x \"deu\" is not a two-letter country code; run `kvctl locations` to see the list\n\n"},
        {{"set", "autoconnect", "maybe"}, 1, "", "\n  x \"maybe\" is not on or off\n\n"},
        {{"set", "colour", "blue"}, 1, "", "\n  x Unknown setting \"colour\"; try country, autoconnect or updates\n\n"},
        {{"set", "country"}, 1, "", "\n  x Give a value too, for example: kvctl set country <value>\n\n"},
        {{"set", "a", "b", "c"}, 1, "", "\n  x Accepts at most 2 arg(s), received 3\n\n"},
    };
    // The cases run in order on one simulator, so the later listing shows the successful changes.
    // Location was set to fastest last, auto-connect is on and updates are off, while the failing
    // cases change nothing. Names and values are matched regardless of case, as "AUTOCONNECT",
    // "Yes" and "Fastest" show.
    for (const auto& c : cases) {
        auto out = Kvctl(c.args, At(*sim));
        EXPECT_EQ(out.status, c.status) << c.args[1];
        EXPECT_EQ(out.out, c.out) << c.args[1];
        EXPECT_EQ(out.err, c.err) << c.args[1];
    }
    show = Kvctl({"set"}, At(*sim));
    EXPECT_EQ(show.out, "\n    Location       fastest available\n    Auto-connect   on\n    Updates        off\n\n");

    // The section goes back whole: keys this tool does not know survive.
    auto doc = sim->Client().Config(base::Background());
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["vpn"].dump(),
              R"({"country":"","auto_connect":true,"auto_reconnect":true,"obfuscation":"tls"})");
    EXPECT_EQ((*doc)["update"]["channel"], "stable");

    // With --json, a change prints the service's whole vpn section. A bare `set --json` prints
    // kvctl's three names instead.
    auto json = Kvctl({"set", "country", "SG", "--json"}, At(*sim));
    EXPECT_EQ(json.out,
              "{\n  \"country\": \"SG\",\n  \"auto_connect\": true,\n  \"auto_reconnect\": true,\n"
              "  \"obfuscation\": \"tls\"\n}\n");
    json = Kvctl({"set", "--json"}, At(*sim));
    EXPECT_EQ(json.out, "{\n  \"autoconnect\": true,\n  \"country\": \"SG\",\n  \"updates\": false\n}\n");
}

TEST(Set, AServiceThatDoesNotCheckForUpdates) {
    auto sim = StartSim({"--no-update-section"});
    ASSERT_TRUE(sim);
    auto show = Kvctl({"set"}, At(*sim));
    EXPECT_EQ(show.out, "\n    Location       fastest available\n    Auto-connect   off\n\n");
    // Even the invalid value "maybe" gets the missing-section error, so the section is checked
    // before the value.
    auto out = Kvctl({"set", "updates", "maybe"}, At(*sim));
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, "\n  x This version of Korvane does not check for updates\n\n");
    auto doc = sim->Client().Config(base::Background());
    ASSERT_TRUE(doc);
    // The refused change must not create the section.
    EXPECT_FALSE(doc->contains("update"));
}

}  // namespace
}  // namespace korvane::kvctltest
