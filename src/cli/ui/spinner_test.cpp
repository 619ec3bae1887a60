#include "cli/ui/spinner.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace korvane::cli::ui {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kErase = "\r\x1b[2K";

// The frames drawn so far: what follows each erase, without the final erase of Stop.
std::vector<std::string> framesIn(const std::string& out) {
    std::vector<std::string> frames;
    for (size_t at = out.find(kErase); at != std::string::npos;) {
        size_t next = out.find(kErase, at + kErase.size());
        std::string frame = out.substr(at + kErase.size(), next == std::string::npos ? std::string::npos
                                                                                   : next - at - kErase.size());
        if (!frame.empty()) frames.push_back(frame);
        at = next;
    }
    return frames;
}

// Columns of a UTF-8 text: one per code point.
size_t columns(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(Spinner, NotLivePrintsEachDifferentLabelOnce) {
    Buffer b;
    {
        Spinner s(b, true, false, 0, "Connecting to Germany");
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
    auto s = std::make_unique<Spinner>(b, false, true, 0, "Testing", 2ms);
    // Updates race with the animation task; every write happens under the spinner's lock.
    std::thread updater([&] {
        for (int i = 0; i < 50; ++i) s->Update(i % 2 ? "Testing" : "Testing Germany");
    });
    ASSERT_TRUE(b.WaitFor([](std::string_view out) { return out.find("\r\x1b[2K  / Testing") != out.npos; }, 10s))
        << b.Text();
    updater.join();
    s->Stop();
    s->Stop();
    const std::string out = b.Text();
    // Waiting for the animation task to end: nothing it could still write may follow Stop.
    s.reset();
    EXPECT_EQ(b.Text(), out);

    EXPECT_EQ(out.substr(0, 14), "\r\x1b[2K  | Testi");
    EXPECT_TRUE(out.ends_with(kErase));
    EXPECT_EQ(out.find('\n'), std::string::npos);
    for (const auto& frame : framesIn(out)) EXPECT_TRUE(frame.starts_with("  ")) << frame;
}

TEST(Spinner, TheLabelIsCutToTheTerminalWidth) {
    struct Case {
        bool unicode;
        int width;
        std::string label;
        std::string frame;  // the first frame, after its erase
    } cases[] = {
        {false, 20, "Connecting to Bosnia and Herzegovina", "  | Connecting t..."},
        {true, 20, "Connecting to Bosnia and Herzegovina", "  \u280B Connecting to \u2026"},
        {true, 20, "Connecting to C\u00F4te d'Ivoire", "  \u280B Connecting to \u2026"},
        {true, 20, "Verbinde mit \u00D6sterreich", "  \u280B Verbinde mit \u00D6\u2026"},
        {false, 20, "Testing Germany", "  | Testing Germany"},  // fits: 4 + 15 columns, the last one free
        {false, 0, "Connecting to Bosnia and Herzegovina", "  | Connecting to Bosnia and Herzegovina"},
        {false, 3, "Connecting", "  | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + " at " + std::to_string(c.width));
        Buffer b;
        Spinner s(b, c.unicode, true, c.width, c.label, 1ms);
        ASSERT_TRUE(b.WaitFor([](std::string_view out) { return out.size() > kErase.size(); }, 10s));
        // A label changed while it runs is cut the same way.
        s.Update(c.label + " again");
        s.Stop();
        auto frames = framesIn(b.Text());
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), c.frame);
        // The last column stays free, so the cursor never wraps onto a new line.
        if (c.width > 4) {
            for (const auto& f : frames) EXPECT_LT(columns(f), size_t(c.width)) << f;
        }
    }
}

TEST(Spinner, Frames) {
    EXPECT_EQ(Spinner::Frames(true).size(), 10u);
    EXPECT_EQ(Spinner::Frames(true)[0], "\u280B");
    EXPECT_EQ(Spinner::Frames(false)[3], "\\");
}

}  // namespace
}  // namespace korvane::cli::ui
