/*
 * Table-driven tests for parseFlags and usage. Each case parses its args into Flags preset to
 * endpoint "env:default" and version false, then compares the outcome and the error text. Only for
 * Ok cases does it also compare the resulting endpoint, version and rest. A second test compares
 * the usage text for empty defaults exactly and checks where a non-empty endpoint default appears.
 */
#include "flags.h"

#include <gtest/gtest.h>

namespace korvane::guientry {
namespace {

// One row of the table: the input arguments and everything expected after parsing them.
struct Case {
    std::vector<std::string> args;
    Parsed::Outcome outcome;
    std::string endpoint;  // expected afterwards (the default is "env:default")
    bool version;
    std::string error;
    std::vector<std::string> rest;
};

TEST(Flags, StandardSyntax) {
    // The cases cover both dash forms, values after '=' and after a blank, the accepted boolean
    // spellings, the two stop rules, both help spellings, and each error message.
    const std::vector<Case> cases = {
        {{}, Parsed::Ok, "env:default", false, "", {}},
        {{"-version"}, Parsed::Ok, "env:default", true, "", {}},
        {{"--version"}, Parsed::Ok, "env:default", true, "", {}},
        {{"-version=false"}, Parsed::Ok, "env:default", false, "", {}},
        {{"-version=T"}, Parsed::Ok, "env:default", true, "", {}},
        {{"-endpoint", "tcp:127.0.0.1:7749"}, Parsed::Ok, "tcp:127.0.0.1:7749", false, "", {}},
        {{"--endpoint=unix:/run/k.sock"}, Parsed::Ok, "unix:/run/k.sock", false, "", {}},
        {{"-endpoint="}, Parsed::Ok, "", false, "", {}},
        {{"-endpoint", "-version"}, Parsed::Ok, "-version", false, "", {}},  // a value, whatever it looks like
        {{"-endpoint", "a", "-endpoint", "b"}, Parsed::Ok, "b", false, "", {}},
        // The boolean takes its value only after "=": a blank leaves the next word an argument.
        {{"-version", "false"}, Parsed::Ok, "env:default", true, "", {"false"}},
        // Parsing stops at the first argument that is not a flag, and after "--".
        {{"extra", "-version"}, Parsed::Ok, "env:default", false, "", {"extra", "-version"}},
        {{"--", "-version"}, Parsed::Ok, "env:default", false, "", {"-version"}},
        {{"-", "-version"}, Parsed::Ok, "env:default", false, "", {"-", "-version"}},
        {{"-h"}, Parsed::Help, "env:default", false, "", {}},
        {{"--help"}, Parsed::Help, "env:default", false, "", {}},
        {{"-nope"}, Parsed::Failed, "env:default", false, "flag provided but not defined: -nope", {}},
        {{"-nope=1"}, Parsed::Failed, "env:default", false, "flag provided but not defined: -nope", {}},
        {{"-version=maybe"}, Parsed::Failed, "env:default", false,
         R"(invalid boolean value "maybe" for -version: parse error)", {}},
        {{"-version="}, Parsed::Failed, "env:default", false, R"(invalid boolean value "" for -version: parse error)",
         {}},
        {{"-endpoint"}, Parsed::Failed, "env:default", false, "flag needs an argument: -endpoint", {}},
        {{"---version"}, Parsed::Failed, "env:default", false, "bad flag syntax: ---version", {}},
        {{"-=x"}, Parsed::Failed, "env:default", false, "bad flag syntax: -=x", {}},
    };
    // Each case gets a fresh Flags, so values assigned in one case cannot leak into the next.
    for (const Case& c : cases) {
        // The printed args are attached to every failed expectation to identify the case.
        std::string what = ::testing::PrintToString(c.args);
        Flags f{"env:default", false};
        Parsed p = parseFlags(c.args, f);
        EXPECT_EQ(p.outcome, c.outcome) << what;
        EXPECT_EQ(p.error, c.error) << what;
        // For Help and Failed, the flags and rest are not compared.
        if (c.outcome != Parsed::Ok) continue;
        EXPECT_EQ(f.Endpoint, c.endpoint) << what;
        EXPECT_EQ(f.Version, c.version) << what;
        EXPECT_EQ(p.rest, c.rest) << what;
    }
}

TEST(Flags, UsageListsEveryFlagWithItsDefault) {
    // With empty defaults, neither entry gets a "(default …)" suffix, and the text must match
    // character for character.
    EXPECT_EQ(usage({}),
              "Usage of korvane-gui:\n"
              "  -endpoint string\n"
              "    \tdaemon endpoint, e.g. tcp:127.0.0.1:7749 (development; normally resolved)\n"
              "  -version\n"
              "    \tprint the version and exit\n");
    // A non-empty endpoint default is appended, quoted, right after the usage sentence and before
    // that entry's newline.
    std::string withDefault = usage({"tcp:127.0.0.1:1", false});
    EXPECT_NE(withDefault.find("(development; normally resolved) (default \"tcp:127.0.0.1:1\")\n"), std::string::npos);
}

}  // namespace
}  // namespace korvane::guientry
