// korvane-gallery.exe under Wine draws what the Linux gallery draws: the same toolkit, fonts and renderer
// (Mesa's llvmpipe behind WGL under Wine, behind GLX on Linux), so the screenshots match pixel for pixel,
// apart from a few pixels on curves that differ by a step or two: the two C libraries' sine and cosine
// round differently in the last bit, which moves an antialiased arc edge.
//
// scripts/wine-test.sh writes the Linux gallery's screenshots into $KORVANE_GALLERY_REFERENCE: gallery.png
// (the widget gallery) and <screen>.png for each screen it names.
#include "platform/path.h"
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace korvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Image {
    int w = 0, h = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> px{nullptr, stbi_image_free};
};

Image load(const fs::path& file) {
    Image img;
    int n = 0;
    img.px.reset(stbi_load(platform::PathText(file).c_str(), &img.w, &img.h, &n, 4));
    return img;
}

TEST(GalleryWindows, MatchesTheLinuxScreenshots) {
    const char* ref = std::getenv("KORVANE_GALLERY_REFERENCE");
    const char* bin = std::getenv("KORVANE_BIN");
    if (!ref || !*ref || !bin) GTEST_SKIP() << "no Linux screenshots to compare with (KORVANE_GALLERY_REFERENCE)";
    const fs::path out = fs::temp_directory_path() / ("gallery-" + std::to_string(platform::ProcessID()));
    fs::create_directories(out);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(platform::FilePath(ref))) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = platform::PathText(entry.path().stem());
        std::vector<std::string> args = {"--still", "--screenshot", platform::PathText(out / (name + ".png"))};
        if (name != "gallery") args.insert(args.begin(), {"--screen", name});
        auto run = platform::RunHidden(base::Background(), std::string(bin) + "/korvane-gallery.exe", args, 60s);
        ASSERT_FALSE(run.err) << name << ": " << run.err.Text() << "\n" << run.text;

        Image reference = load(entry.path()), windows = load(out / (name + ".png"));
        ASSERT_TRUE(reference.px && windows.px) << name;
        ASSERT_EQ(reference.w, windows.w) << name;
        ASSERT_EQ(reference.h, windows.h) << name;
        int differing = 0, largest = 0;
        for (size_t i = 0; i < size_t(reference.w) * size_t(reference.h) * 4; i += 4) {
            int d = 0;
            for (size_t c = 0; c < 4; c++) d = std::max(d, std::abs(reference.px.get()[i + c] - windows.px.get()[i + c]));
            differing += d > 0;
            largest = std::max(largest, d);
        }
        std::printf("%s: %d of %d pixels differ, by at most %d\n", name.c_str(), differing, reference.w * reference.h, largest);
        EXPECT_LE(largest, 3) << name;
        EXPECT_LE(differing, reference.w * reference.h / 2000) << name;
        compared++;
    }
    fs::remove_all(out);
    EXPECT_GT(compared, 0) << "no screenshots in " << ref;
}

}  // namespace
}  // namespace korvane
