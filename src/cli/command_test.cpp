/*
 * Drives the kvctl command tree through Parse, Help and the completion generators. It checks which
 * command a word list selects and with which arguments, and the exact error texts for bad
 * commands, flags and durations. It also checks that persistent and hidden flags land in Env, and
 * that hidden commands and flags stay out of help, completion scripts and the man page.
 */
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/completion.h"
#include "cli/goduration.h"

#include <gtest/gtest.h>

namespace korvane::cli {
namespace {

using namespace std::chrono_literals;

// Members initialize in declaration order: out comes before the Printer that writes to it, and env
// before newRootCmd receives it. A fresh Tree per case keeps flag values written into env from
// leaking between cases.
struct Tree {
    ui::Buffer out;
    Env env{ui::Printer(out, ui::Caps{})};
    std::unique_ptr<Command> root = newRootCmd(env);
};

// Aliases resolve to the canonical path ("countries" to "kvctl locations", "events" to "kvctl
// watch"). A persistent flag may come before the subcommand. "-v" is unknown under status even
// though the root reads it as version.
TEST(Parse, CommandsArgumentsAndFlags) {
    struct Case {
        Args argv;
        std::string path;  // expected command path, or empty when an error is expected
        Args args;
        std::string err;
    } cases[] = {
        {{}, "kvctl", {}, ""},
        {{"connect", "de"}, "kvctl connect", {"de"}, ""},
        {{"--json", "connect", "de"}, "kvctl connect", {"de"}, ""},
        {{"countries"}, "kvctl locations", {}, ""},
        {{"events", "--type", "status,login", "--type", "log"}, "kvctl watch", {}, ""},
        {{"debug", "probe", "de", "--fastest"}, "kvctl debug probe", {"de"}, ""},
        // A later word naming another command is an argument, not a second command.
        {{"set", "update", "on"}, "kvctl set", {"update", "on"}, ""},
        {{"connect", "status"}, "kvctl connect", {"status"}, ""},
        {{"connect", "de", "fr"}, "", {}, "accepts at most 1 arg(s), received 2"},
        {{"set", "a", "b", "c"}, "", {}, "accepts at most 2 arg(s), received 3"},
        {{"status", "x"}, "", {}, "unknown command \"x\" for \"kvctl status\"\nRun 'kvctl status --help' for usage."},
        {{"nope"}, "", {}, "unknown command \"nope\" for \"kvctl\"\nRun 'kvctl --help' for usage."},
        {{"debug", "status"}, "", {}, "unknown command \"status\" for \"kvctl debug\"\nRun 'kvctl debug --help' for usage."},
        {{"status", "--bogus"}, "", {}, "unknown flag: --bogus"},
        {{"status", "--bogus=1"}, "", {}, "unknown flag: --bogus"},
        {{"status", "-x"}, "", {}, "unknown shorthand flag: 'x' in -x"},
        {{"status", "-v"}, "", {}, "unknown shorthand flag: 'v' in -v"},
        {{"status", "--fastest"}, "", {}, "unknown flag: --fastest"},
        {{"status", "--endpoint"}, "", {}, "flag needs an argument: --endpoint"},
        {{"status", "--timeout", "soon"}, "", {}, "invalid argument \"soon\" for \"--timeout\" flag: time: invalid duration \"soon\""},
        {{"connect", "--fastest=maybe"}, "", {}, "invalid argument \"maybe\" for \"--fastest\" flag: want true or false"},
    };
    for (const auto& c : cases) {
        Tree t;
        auto inv = Parse(*t.root, c.argv);
        std::string joined;
        for (const auto& a : c.argv) joined += a + " ";
        if (c.path.empty()) {
            ASSERT_FALSE(inv) << joined;
            EXPECT_EQ(inv.error().Text(), c.err) << joined;
            continue;
        }
        // inv.error() in the message is evaluated only when the assertion fails.
        ASSERT_TRUE(inv) << joined << inv.error().Text();
        EXPECT_EQ(inv->CommandPath(), c.path) << joined;
        EXPECT_EQ(inv->args, c.args) << joined;
    }
}

TEST(Parse, PersistentAndHiddenFlagsReachTheEnvironment) {
    Tree t;
    // --endpoint and --token are hidden from help but still parse, in both the separate and the
    // "=" form; "1m30s" becomes 90s.
    auto inv = Parse(*t.root, {"status", "--json", "--endpoint", "unix:/x", "--token=abc", "--timeout", "1m30s"});
    ASSERT_TRUE(inv) << inv.error().Text();
    EXPECT_TRUE(t.env.json);
    EXPECT_EQ(t.env.endpoint, "unix:/x");
    EXPECT_EQ(t.env.token, "abc");
    EXPECT_EQ(t.env.timeout, 90s);

    Tree d;
    ASSERT_TRUE(Parse(*d.root, {"status"}));
    // Without --timeout the environment holds 30s, and an explicit 0 is accepted as a value of its
    // own.
    EXPECT_EQ(d.env.timeout, 30s);
    ASSERT_TRUE(Parse(*d.root, {"status", "--timeout", "0"}));
    EXPECT_EQ(d.env.timeout, 0s);
}

TEST(Parse, HelpAndVersion) {
    Tree t;
    // With --help, two arguments to a one-argument command still parse, without the argument-count
    // error that "connect de fr" gets.
    auto inv = Parse(*t.root, {"connect", "a", "b", "--help"});
    ASSERT_TRUE(inv);
    EXPECT_TRUE(inv->help);
    std::string help = Help(*inv);
    EXPECT_NE(help.find("Usage:\n  kvctl connect [COUNTRY] [flags]\n"), std::string::npos) << help;
    EXPECT_NE(help.find("      --fastest   let Korvane choose the fastest location\n"), std::string::npos) << help;
    EXPECT_NE(help.find("Global Flags:\n      --json   print raw JSON instead of formatted output\n"), std::string::npos);
    // The hidden --endpoint flag appears nowhere in the help text.
    EXPECT_EQ(help.find("--endpoint"), std::string::npos);

    auto v = Parse(*t.root, {"-v"});
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->version);

    // Hidden commands are not listed; hidden ones still run.
    Invocation root;
    // A hand-built Invocation holding only the root asks for the top-level help.
    root.path.push_back(t.root.get());
    std::string top = Help(root);
    EXPECT_EQ(top.find("account"), std::string::npos);
    EXPECT_EQ(top.find("debug"), std::string::npos);
    EXPECT_NE(top.find("  locations   List the countries you can connect to\n"), std::string::npos) << top;
    EXPECT_TRUE(Parse(*t.root, {"account"}));
}

TEST(Completion, ScriptsLeaveHiddenThingsOut) {
    Tree t;
    for (std::string script : {BashCompletion(*t.root), ZshCompletion(*t.root), FishCompletion(*t.root),
                               PowerShellCompletion(*t.root), ManPage(*t.root)}) {
        // i is assigned in the condition before any use. Erasing each backslash of roff's \- lets
        // the man page be searched with plain hyphens.
        for (size_t i; (i = script.find("\\-")) != std::string::npos;) script.erase(i, 1);  // roff's \-
        EXPECT_NE(script.find("connect"), std::string::npos);
        EXPECT_NE(script.find("no-browser"), std::string::npos);
        // These texts come from hidden commands and flags; none may appear in any script.
        for (const char* hidden : {"signed-in account", "watch", "debug", "--endpoint", "timeout", "reinstall"}) {
            EXPECT_EQ(script.find(hidden), std::string::npos) << hidden << "\n" << script;
        }
    }
    // The Bash script maps the alias path to the canonical one.
    EXPECT_NE(BashCompletion(*t.root).find("\"kvctl countries\") cmdpath=\"kvctl locations\""), std::string::npos);
}

TEST(Duration, GoForms) {
    struct Case {
        const char* text;
        std::chrono::nanoseconds want;
        const char* err;
    } cases[] = {
        {"30s", 30s, nullptr},
        {"1m30s", 90s, nullptr},
        {"1.5h", 90min, nullptr},
        {"250ms", 250ms, nullptr},
        {"0", 0s, nullptr},
        {"-2s", -2s, nullptr},
        {"1\u00B5s", 1us, nullptr},
        {"", 0s, "time: invalid duration \"\""},
        {"10", 0s, "time: missing unit in duration \"10\""},
        {"1d", 0s, "time: unknown unit \"d\" in duration \"1d\""},
        {"s", 0s, "time: invalid duration \"s\""},
        {"99999999999999999999s", 0s, "time: invalid duration \"99999999999999999999s\""},
    };
    // The micro sign U+00B5 is accepted as a unit, and a bare number other than "0" needs a unit.
    // A value past the range is reported as an invalid duration.
    for (const auto& c : cases) {
        auto d = ParseDuration(c.text);
        if (c.err) {
            ASSERT_FALSE(d) << c.text;
            EXPECT_EQ(d.error().Text(), c.err);
        } else {
            ASSERT_TRUE(d) << c.text << ": " << d.error().Text();
            EXPECT_EQ(*d, c.want) << c.text;
        }
    }
}

}  // namespace
}  // namespace korvane::cli
