/*
 * Captures gallery screenshots and checks their pixels. Capture writes one shell script that runs
 * korvane-gallery once per argument list on a fresh Display. It retries each missing screenshot
 * once, loads every file through Load and attaches the probe rectangles the gallery wrote. Shots
 * hold RGBA bytes, four per pixel. is, count, Box and Widest compare each colour channel
 * separately against a tolerance, and count, Box and Widest clip their rectangles to the shot.
 * MainScreen converts dp to pixels at its scale to locate the main screen's fixed layout.
 */
#include "shot.h"

#include "display.h"

#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace korvane::shottest {

bool Shot::is(int x, int y, RGB c, int tol) const {
    const uint8_t* p = at(x, y);
    // Each channel may differ by up to tol: with tol 3, a pixel (14,188,130) matches Accent
    // (16,185,129). Alpha is ignored.
    return std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol;
}

int Shot::count(Rect r, RGB c, int tol) const {
    int n = 0;
    // Clipped to the shot, so an out-of-bounds or inverted rectangle counts only its inside part,
    // or 0.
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

Shot Load(const std::string& png) {
    Shot s;
    int n = 0;
    // Asking for four channels gives RGBA whatever the file holds, matching at()'s stride of 4; a
    // failed read gives an empty Shot with w = h = 0.
    unsigned char* data = stbi_load(png.c_str(), &s.w, &s.h, &n, 4);
    if (!data) return {};
    s.px.assign(data, data + size_t(s.w) * size_t(s.h) * 4);
    stbi_image_free(data);
    return s;
}

// Rounded: 272 dp at 1.5 is 408 px.
int MainScreen::dp(float v) const { return int(std::lround(v * scale)); }

::testing::AssertionResult MainScreen::Hairline(const Shot& s) const {
    int x = dp(272);
    if (s.w <= x + 1) return ::testing::AssertionFailure() << "the shot is " << s.w << " px wide";
    // Every 7th row is sampled, and both neighbours must differ from Border, so the line is
    // exactly one pixel wide.
    for (int y = s.h / 4; y < 3 * s.h / 4; y += 7) {
        if (!s.is(x, y, colour::Border, 3)) return ::testing::AssertionFailure() << "no hairline at " << x << "," << y;
        if (s.is(x - 1, y, colour::Border, 3) || s.is(x + 1, y, colour::Border, 3)) {
            return ::testing::AssertionFailure() << "the hairline at " << x << "," << y << " is wider than 1 px";
        }
    }
    return ::testing::AssertionSuccess();
}

// Starts 28 dp right of the content's edge at 273 dp and covers 320 × 50 dp; at 1.5 it is {452,
// 150, 932, 225}.
Rect MainScreen::Headline() const { return {dp(273 + 28), dp(100), dp(273 + 28 + 320), dp(150)}; }

std::optional<std::pair<int, int>> MainScreen::HeroCentre(const Shot& s, RGB ring) const {
    int cx = (dp(273) + s.w) / 2;
    for (int y = dp(200); y < s.h; y++) {
        // The first ring pixel from 200 dp down is the ring's top, and the centre lies 110 dp
        // below it.
        if (s.is(cx, y, ring, 12)) return std::pair{cx, y + dp(110)};
    }
    return std::nullopt;
}

std::optional<Rect> Box(const Shot& s, Rect within, RGB c, int tol) {
    // Starts inverted so that any match shrinks x0 and y0 and grows x1 and y1; x1 still at -1
    // means nothing matched.
    Rect r{s.w, s.h, -1, -1};
    for (int y = std::max(0, within.y0); y < std::min(s.h, within.y1); y++) {
        for (int x = std::max(0, within.x0); x < std::min(s.w, within.x1); x++) {
            if (!s.is(x, y, c, tol)) continue;
            r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
        }
    }
    if (r.x1 < 0) return std::nullopt;
    return r;
}

Span Widest(const Shot& s, Rect within, RGB c, int tol) {
    Span best;
    int x0 = std::max(0, within.x0), x1 = std::min(s.w, within.x1);
    for (int y = std::max(0, within.y0); y < std::min(s.h, within.y1); y++) {
        int start = -1;
        // x runs one past x1 so that a run reaching the right edge is still closed: matches at 10
        // to 14 close at x = 15 as {y, 10, 15}, width 5. Only a strictly longer run replaces the
        // best one, so ties keep the first run found.
        for (int x = x0; x <= x1; x++) {
            bool in = x < x1 && s.is(x, y, c, tol);
            if (in && start < 0) start = x;
            if (!in && start >= 0) {
                if (x - start > best.width()) best = {y, start, x};
                start = -1;
            }
        }
    }
    return best;
}

std::vector<Shot> Capture(const std::vector<std::string>& argLists, bool probes) {
    const char* bin = std::getenv("KORVANE_BIN");
    std::string gallery = std::string(bin ? bin : ".") + "/korvane-gallery";
    // A directory of its own: the same test may run at the same time from another build on this machine.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "korvane-shots-XXXXXX").string();
    // Even on failure, one empty shot comes back per list, so callers can still index by position.
    if (!mkdtemp(pattern.data())) return std::vector<Shot>(argLists.size());
    std::filesystem::path dir = pattern;
    auto command = [&](size_t i) {
        std::string n = std::to_string(i);
        std::string c = "'" + gallery + "' " + argLists[i] + " --screenshot '" + (dir / (n + ".png")).string() + "'";
        if (probes) c += " --probes '" + (dir / (n + ".txt")).string() + "'";
        return c + ";";
    };
    std::string script;
    for (size_t i = 0; i < argLists.size(); i++) script += command(i);
    // A server of its own: Xvfb picks a free display number itself, so tests running side by side never race.
    auto display = Display::Start(1, 2600, 1800);
    if (!display) {
        ADD_FAILURE() << display.error().Text();
        std::filesystem::remove_all(dir);
        return std::vector<Shot>(argLists.size());
    }
    const std::string env = "ASAN_OPTIONS=detect_leaks=0; export ASAN_OPTIONS; ";
    (*display)->Sh(env + script);
    // A shot that did not come out is taken once more (the gallery says why on standard error): on a loaded
    // machine its window now and then fails to start.
    for (size_t i = 0; i < argLists.size(); i++) {
        if (!std::filesystem::exists(dir / (std::to_string(i) + ".png"))) (*display)->Sh(env + command(i));
    }
    std::vector<Shot> shots(argLists.size());
    for (size_t i = 0; i < argLists.size(); i++) {
        Shot& s = shots[i];
        s = Load((dir / (std::to_string(i) + ".png")).string());
        std::ifstream in(dir / (std::to_string(i) + ".txt"));
        std::string name;
        float x0, y0, x1, y1;
        while (in >> name >> x0 >> y0 >> x1 >> y1) s.probes[name] = {int(x0), int(y0), int(x1), int(y1)};
    }
    std::filesystem::remove_all(dir);
    return shots;
}

}  // namespace korvane::shottest
