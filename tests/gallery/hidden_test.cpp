// The window draws nothing while it is hidden, even with animations running, and draws again once shown.
// hidden.sh drives the real gallery under a virtual X server and reports the window's frame counter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

TEST(Window, DrawsNoFrameWhileHidden) {
    const char* bin = std::getenv("KORVANE_BIN");
    const char* src = std::getenv("KORVANE_SOURCE");
    ASSERT_TRUE(bin && src);
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1400x1000x24 -noreset' '" +
                      std::string(src) + "/tests/gallery/hidden.sh' '" + bin + "/korvane-gallery'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        ASSERT_EQ(pclose(p), 0) << out;
    }
    std::map<std::string, std::pair<long, long>> steps;
    std::istringstream in(out);
    for (std::string step; in >> step;) in >> steps[step].first >> steps[step].second;
    ASSERT_EQ(steps.size(), 3u) << out;
    EXPECT_GT(steps["drawing"].second, steps["drawing"].first) << "the animations draw frames";
    EXPECT_EQ(steps["hidden"].second, steps["hidden"].first) << "frames were drawn while hidden";
    EXPECT_GT(steps["shown"].second, steps["shown"].first) << "no frame after showing again";
}

}  // namespace
