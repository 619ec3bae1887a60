#include "cli/ui/spinner.h"

#include <gtest/gtest.h>

#include <thread>

namespace korvane::cli::ui {
namespace {

using namespace std::chrono_literals;

TEST(Spinner, NotLivePrintsEachDifferentLabelOnce) {
    Buffer b;
    {
        Spinner s(b, true, false, "Connecting to Germany");
        s.Update("Connecting to Germany");
        s.Update("Reconnecting to Germany");
        s.Stop();
        s.Update("Disconnected to Germany");
        s.Stop();
    }
    EXPECT_EQ(b.Text(), "  Connecting to Germany\n  Reconnecting to Germany\n");
}

TEST(Spinner, LiveAnimatesInPlaceAndErasesOnStop) {
    Buffer b;
    Spinner s(b, false, true, "Testing", 2ms);
    // Updates race with the animation task; every write happens under the spinner's lock.
    std::thread updater([&] {
        for (int i = 0; i < 50; ++i) s.Update(i % 2 ? "Testing" : "Testing Germany");
    });
    std::this_thread::sleep_for(30ms);
    updater.join();
    s.Stop();
    s.Stop();
    std::string out = b.Text();
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out.rfind("\r\x1b[2K", 0), 0u);
    EXPECT_EQ(out.substr(0, 14), "\r\x1b[2K  | Testi");
    EXPECT_EQ(out.substr(out.size() - 5), "\r\x1b[2K");
    EXPECT_NE(out.find("\r\x1b[2K  / Testing"), std::string::npos);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    size_t before = b.Text().size();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(b.Text().size(), before);
}

TEST(Spinner, Frames) {
    EXPECT_EQ(Spinner::Frames(true).size(), 10u);
    EXPECT_EQ(Spinner::Frames(true)[0], "\u280B");
    EXPECT_EQ(Spinner::Frames(false)[3], "\\");
}

}  // namespace
}  // namespace korvane::cli::ui
