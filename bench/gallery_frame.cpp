// One frame of the widget gallery (every widget of the kit, 251 flags in a scrolling list), laid out and
// recorded into the operation list, without a window or GPU: the main thread's share of a frame.
#include "gallery.h"

#include "gui/toolkit/headless.h"

#include <benchmark/benchmark.h>

using namespace korvane;

static void BM_GalleryFrame(benchmark::State& state) {
    float scale = float(state.range(0)) / 100;
    auto th = gui::theme::New();
    if (!th) {
        state.SkipWithError(th.error().Text().c_str());
        return;
    }
    (*th)->Prepare({scale, scale});
    gui::toolkit::Headless hl(int(1280 * scale), int(820 * scale), scale, &(*th)->Shaper);
    gallery::Gallery g(**th);
    for (int i = 0; i < 5; i++) hl.Frame([&](gui::toolkit::LayoutContext gtx) { g.Frame(gtx); });  // bake fonts, warm caches
    for (auto _ : state) {
        hl.Frame([&](gui::toolkit::LayoutContext gtx) { g.Frame(gtx); });
    }
    state.SetLabel("scale " + std::to_string(scale).substr(0, 4));
}
BENCHMARK(BM_GalleryFrame)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
