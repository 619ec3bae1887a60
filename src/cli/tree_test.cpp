/*
 * Checks the kvctl command tree end to end. Each test builds the real tree with newRootCmd over an
 * Env whose printer writes to a buffer, then runs Parse, Help, ManPage or Complete on it. Parsing
 * stores flag values into that Env, so tests read them back from its fields. Most cases build a
 * fresh Tree so that values set by one case cannot leak into the next. Table cases report the argv
 * joined with spaces when they fail.
 */
#include "cli/tree.h"
#include "cli/commands.h"
#include "cli/complete.h"
#include "cli/completion.h"
#include "cli/manpage.h"
#include "cli/parse.h"
#include "cli/usage.h"

#include <gtest/gtest.h>

namespace korvane::cli {
namespace {

using namespace std::chrono_literals;

// Members initialise in declaration order, and this relies on it: the Env's printer refers to out
// and the root is built from env, so moving a member above the one it uses would hand it an
// unconstructed object.
struct Tree {
    ui::Buffer out;
    Env env{ui::Printer(out, ui::Caps{})};
    std::unique_ptr<Command> root = newRootCmd(env);
};

// Covers aliases ("countries" for locations, "events" for watch), a persistent flag before the
// subcommand, a list flag given both repeated and comma-separated, the maxArgs limit and the exact
// text of each parse error. "-v" is unknown under status because the version flag belongs to the
// root alone.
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
        // An empty expected path marks a case where Parse must fail, and only the error text is
        // compared.
        if (c.path.empty()) {
            ASSERT_FALSE(inv) << joined;
            EXPECT_EQ(inv.error().Text(), c.err) << joined;
            continue;
        }
        // The streamed message, including inv.error(), is only built when the assertion fails, so
        // error() is not read after a successful parse.
        ASSERT_TRUE(inv) << joined << inv.error().Text();
        EXPECT_EQ(inv->CommandPath(), c.path) << joined;
        EXPECT_EQ(inv->args, c.args) << joined;
    }
}

TEST(Parse, PersistentAndHiddenFlagsReachTheEnvironment) {
    Tree t;
    // "--token=abc" uses the name=value form and "1m30s" is a compound duration of 90s. The root's
    // hidden persistent flags land in the Env just like visible ones.
    auto inv = Parse(*t.root, {"status", "--json", "--endpoint", "unix:/x", "--token=abc", "--timeout", "1m30s"});
    ASSERT_TRUE(inv) << inv.error().Text();
    EXPECT_TRUE(t.env.json);
    EXPECT_EQ(t.env.endpoint, "unix:/x");
    EXPECT_EQ(t.env.token, "abc");
    EXPECT_EQ(t.env.timeout, 90s);

    // A second tree shows the timeout default of 30s, and that an explicit "0" is taken as zero
    // rather than as unset.
    Tree d;
    ASSERT_TRUE(Parse(*d.root, {"status"}));
    EXPECT_EQ(d.env.timeout, 30s);
    ASSERT_TRUE(Parse(*d.root, {"status", "--timeout", "0"}));
    EXPECT_EQ(d.env.timeout, 0s);
}

TEST(Parse, HelpAndVersion) {
    Tree t;
    // connect accepts one argument and gets two, yet parsing succeeds because --help was given.
    // Help can therefore be shown for an otherwise invalid line.
    auto inv = Parse(*t.root, {"connect", "a", "b", "--help"});
    ASSERT_TRUE(inv);
    EXPECT_TRUE(inv->help);
    std::string help = Help(*inv);
    // Help lists the command's own flags and, under Global Flags, the root's persistent ones.
    // Hidden flags such as --endpoint stay out.
    EXPECT_NE(help.find("Usage:\n  kvctl connect [COUNTRY] [flags]\n"), std::string::npos) << help;
    EXPECT_NE(help.find("      --fastest   let Korvane choose the fastest location\n"), std::string::npos) << help;
    EXPECT_NE(help.find("Global Flags:\n      --json   print raw JSON instead of formatted output\n"), std::string::npos);
    EXPECT_EQ(help.find("--endpoint"), std::string::npos);

    auto v = Parse(*t.root, {"-v"});
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->version);

    // Hidden commands are not listed; hidden ones still run.
    Invocation root;
    // An Invocation whose path holds only the root asks Help for the top-level page without
    // parsing anything.
    root.path.push_back(t.root.get());
    std::string top = Help(root);
    EXPECT_EQ(top.find("account"), std::string::npos);
    EXPECT_EQ(top.find("debug"), std::string::npos);
    EXPECT_NE(top.find("  locations   List the countries you can connect to\n"), std::string::npos) << top;
    EXPECT_TRUE(Parse(*t.root, {"account"}));
}

TEST(ManPage, LeavesHiddenThingsOut) {
    Tree t;
    std::string page = ManPage(*t.root);
    // Removes the backslash of each roff "\-" so the plain searches below can match hyphenated
    // names like "no-browser". Each pass removes one backslash, so the loop ends.
    for (size_t i; (i = page.find("\\-")) != std::string::npos;) page.erase(i, 1);  // roff's \-
    EXPECT_NE(page.find("connect"), std::string::npos);
    EXPECT_NE(page.find("no-browser"), std::string::npos);
    // Hidden commands, hidden flags and the internal __complete command must appear nowhere on the
    // page.
    for (const char* hidden : {"signed-in account", "watch", "debug", "--endpoint", "timeout", "__complete"}) {
        EXPECT_EQ(page.find(hidden), std::string::npos) << hidden << "\n" << page;
    }
    // The KORVANE_* names are only searched from the ENVIRONMENT heading on, so a mention
    // elsewhere on the page cannot satisfy the check.
    size_t env = page.find(".SH ENVIRONMENT");
    ASSERT_NE(env, std::string::npos);
    for (const char* name : {"KORVANE_ENDPOINT", "KORVANE_ROOT", "KORVANE_TOKEN"}) {
        EXPECT_NE(page.find(name, env), std::string::npos) << name;
    }
}

// Without a service to ask, countries come from the built-in table.
TEST(Completion, OffersCommandsFlagsAndValues) {
    // Values after "set" match without regard to case ("AUTOCONNECT", and "a" matching "any" and
    // upper-case codes). A slot past the last accepted argument offers nothing, and a flag's value
    // is skipped when finding the command. Hidden flags are never offered.
    struct Case {
        Args words;
        std::vector<std::string> want;  // the values offered, in order; empty: none
    } cases[] = {
        {{"s"}, {"status", "set"}},
        {{"set", ""}, {"country", "autoconnect", "updates"}},
        {{"set", "AUTOCONNECT", ""}, {"on", "off"}},
        {{"set", "updates", "o"}, {"on", "off"}},
        {{"set", "country", "a"}, {"any", "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR", "AS", "AT",
                                   "AU", "AW", "AX", "AZ"}},
        {{"set", "nope", ""}, {}},
        {{"set", "country", "de", ""}, {}},
        {{"connect", "u"}, {"UA", "UG", "UM", "US", "UY", "UZ"}},
        {{"connect", "de", ""}, {}},
        {{"debug", ""}, {"probe"}},
        {{"debug", "probe", "--"}, {"--json", "--fastest", "--help"}},
        {{"debug", "probe", "d"}, {"DE", "DJ", "DK", "DM", "DO", "DZ"}},
        {{"--endpoint", "debug", "status", "-"}, {"--json", "--help"}},  // "debug" was the flag's value
        {{"help", "c"}, {"connect", "completion"}},
        {{"help", "completion", ""}, {"bash", "zsh", "fish", "powershell"}},
        {{"help", "nope", ""}, {}},
        {{"watch", "--type", ""}, {}},
        {{"-"}, {"--json", "--help", "--version"}},
        {{"status", ""}, {}},
    };
    for (const auto& c : cases) {
        Tree t;
        // A socket path that cannot exist means no running service can answer, so the results do
        // not depend on the machine running the test.
        t.env.endpoint = "unix:/nonexistent/korvaned.sock";
        std::vector<std::string> got;
        // Only the offered words are compared here; one description is checked below.
        for (const Candidate& cand : Complete(base::Background(), *t.root, c.words)) got.push_back(cand.value);
        std::string joined;
        for (const auto& w : c.words) joined += w + " ";
        EXPECT_EQ(got, c.want) << joined;
    }

    // The root offers what help lists: no hidden commands.
    Tree t;
    std::vector<std::string> top;
    // A single empty word lists the root's visible commands in tree order, help included, matching
    // what the help page lists.
    for (const Candidate& cand : Complete(base::Background(), *t.root, {""})) top.push_back(cand.value);
    EXPECT_EQ(top, (std::vector<std::string>{"status", "connect", "disconnect", "locations", "login", "logout", "set",
                                             "update", "completion", "help"}));
    EXPECT_EQ(Complete(base::Background(), *t.root, {"con"}).front(), (Candidate{"connect", "Turn the VPN on"}));
}

}  // namespace
}  // namespace korvane::cli
