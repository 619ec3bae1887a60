// korvane-trace end to end: a scripted session on standard input against the development service.
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace korvane;

TEST(Trace, WholeSessionFromStandardInput) {
    testsupport::SimConfig cfg;
    // The simulator's --auto-approve flag with 100ms is what lets the scripted login go from
    // pending to the home route without anyone signing in.
    cfg.flags = {"--auto-approve", "100ms"};
    auto sim = testsupport::SimProcess::Start(cfg);
    ASSERT_TRUE(sim) << sim.error().Text();
    const std::string out = (*sim)->Root() + "/trace.out";
    // KORVANE_BIN must be set in the environment. Standard output and standard error go to one
    // file, so state lines and korvane-trace's own messages are read back together.
    const std::string cmd = std::string(getenv("KORVANE_BIN")) + "/korvane-trace --endpoint " + (*sim)->Endpoint() +
                            " --prefs " + (*sim)->Root() + "/gui.json > " + out + " 2>&1";
    FILE* in = popen(cmd.c_str(), "w");
    ASSERT_NE(in, nullptr);
    // The sleeps give each action time to take effect before the next one. The final "bogus"
    // checks that an unknown action is reported and still leaves the exit status at 0.
    std::fputs("seen-onboarding\nsleep 0.5\nlogin\nsleep 1\nselect de\nsleep 0.3\nconnect\nsleep 1\n"
               "disconnect\nsleep 0.5\nlogout\nsleep 0.5\nbogus\n",
               in);
    int status = pclose(in);  // end of input: the program closes the controller and ends
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream file(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    // The first line is the state before anything has come from the service.
    EXPECT_TRUE(lines.front().starts_with("route=splash link=starting detail=\"Starting…\" state=- country=- "))
        << lines.front();
    auto seen = [&](std::string_view part) {
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
    };
    for (auto part : {"login=pending code=\"\"", "route=home", "state=connecting country=DE busy=true",
                      "state=connected country=DE", "elapsed=", "state=disconnected country=DE",
                      "korvane-trace: unknown action \"bogus\""}) {
        EXPECT_TRUE(seen(part)) << part;
    }
    EXPECT_TRUE(seen("korvane-trace: open http")) << "the sign-in page is printed, not opened";
    // The last state line: after logout the route is back at login while the link stays live.
    auto last = std::find_if(lines.rbegin(), lines.rend(), [](auto& l) { return l.starts_with("route="); });
    ASSERT_NE(last, lines.rend());
    EXPECT_TRUE(last->starts_with("route=login link=live")) << *last;
}
