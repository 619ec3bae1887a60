// The part of a kvctl run spent before it talks to the service: the command tree built and the command
// line parsed against it (the whole-process figure is kvctl_status.sh's).
#include "cli/commands.h"
#include "cli/parse.h"

#include <benchmark/benchmark.h>

namespace {

using namespace korvane::cli;

void treeAndParse(benchmark::State& state, const Args& argv) {
    ui::Buffer sink;
    for (auto _ : state) {
        Env env(ui::Printer(sink, ui::Caps{}));
        std::unique_ptr<Command> root = newRootCmd(env);
        auto inv = Parse(*root, argv);
        if (!inv) state.SkipWithError(inv.error().Text().c_str());
        benchmark::DoNotOptimize(inv);
    }
}

BENCHMARK_CAPTURE(treeAndParse, status_json, Args{"status", "--json"});
BENCHMARK_CAPTURE(treeAndParse, status, Args{"status"});
BENCHMARK_CAPTURE(treeAndParse, flags_before_and_after, Args{"--timeout", "5s", "debug", "probe", "de", "--fastest"});

}  // namespace

BENCHMARK_MAIN();
