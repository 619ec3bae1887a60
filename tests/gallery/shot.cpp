#include "shot.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korvane::shottest {

bool Shot::is(int x, int y, RGB c, int tol) const {
    const uint8_t* p = at(x, y);
    return std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol;
}

int Shot::count(Rect r, RGB c, int tol) const {
    int n = 0;
    for (int y = std::max(0, r.y0); y < std::min(h, r.y1); y++) {
        for (int x = std::max(0, r.x0); x < std::min(w, r.x1); x++) n += is(x, y, c, tol);
    }
    return n;
}

::testing::AssertionResult near(const uint8_t* p, RGB c, int tol) {
    if (std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                                         << ") is not near (" << c.r << "," << c.g << "," << c.b << ")";
}

std::vector<Shot> Capture(const std::vector<std::string>& argLists, bool probes) {
    const char* bin = std::getenv("KORVANE_BIN");
    std::string gallery = std::string(bin ? bin : ".") + "/korvane-gallery";
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                (std::string("shots-") + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string script;
    for (size_t i = 0; i < argLists.size(); i++) {
        std::string n = std::to_string(i);
        script += "'" + gallery + "' " + argLists[i] + " --screenshot '" + (dir / (n + ".png")).string() + "'";
        if (probes) script += " --probes '" + (dir / (n + ".txt")).string() + "'";
        script += ";";
    }
    std::ofstream(dir / "run.sh") << script << "\n";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 2600x1800x24 -noreset' sh '" +
                      (dir / "run.sh").string() + "'";
    // A second try when the virtual X server lost a race for its display number with another test.
    if (std::system(cmd.c_str()) != 0) (void)std::system(cmd.c_str());
    std::vector<Shot> shots(argLists.size());
    for (size_t i = 0; i < argLists.size(); i++) {
        Shot& s = shots[i];
        std::string png = (dir / (std::to_string(i) + ".png")).string();
        int n = 0;
        unsigned char* data = stbi_load(png.c_str(), &s.w, &s.h, &n, 4);
        if (!data) continue;
        s.px.assign(data, data + size_t(s.w) * size_t(s.h) * 4);
        stbi_image_free(data);
        std::ifstream in(dir / (std::to_string(i) + ".txt"));
        std::string name;
        float x0, y0, x1, y1;
        while (in >> name >> x0 >> y0 >> x1 >> y1) s.probes[name] = {int(x0), int(y0), int(x1), int(y1)};
    }
    std::filesystem::remove_all(dir);
    return shots;
}

}  // namespace korvane::shottest
