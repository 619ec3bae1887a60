/*
 * Checks the decision about Unicode from the environment over a table of variable sets, and that a
 * pipe is neither a terminal nor has a width.
 */
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace korvane::platform {
namespace {

TEST(Terminal, UnicodeFromTheEnvironment) {
    using Vars = std::map<std::string, std::string>;
    // Each case pins one rule. An empty environment is false, and either spelling of UTF-8 is
    // true. An earlier non-empty variable overrides LANG both ways, and WT_SESSION wins over a C
    // locale.
    struct Case {
        Vars vars;
        bool want;
    } cases[] = {
        {{}, false},
        {{{"LANG", "en_US.UTF-8"}}, true},
        {{{"LANG", "de_DE.utf8"}}, true},
        {{{"LANG", "C"}}, false},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, false},
        {{{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, true},
        {{{"LANG", "C"}, {"WT_SESSION", "x"}}, true},
    };
    for (const auto& c : cases) {
        // Serves the case's map as the environment, and a name that is not in it reads as empty
        // text, like an unset variable.
        EnvView env = [&](std::string_view name) {
            auto it = c.vars.find(std::string(name));
            return it == c.vars.end() ? std::string() : it->second;
        };
        EXPECT_EQ(UnicodeOK(env), c.want);
    }
}

TEST(Terminal, APipeIsNotATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A fresh pipe's write end has no window, so the width falls back to 0 as well.
    EXPECT_FALSE(IsTerminal(fds[1]));
    EXPECT_EQ(TerminalWidth(fds[1]), 0);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace korvane::platform
