// Cost of one discovery over two candidates: the first absent, the second answering (the usual per-user case),
// and of one with nothing answering at all.
#include "discover/find.h"

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace korvane;

struct Fixture {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("discover-bench-" + std::to_string(getpid()));
    int fd = -1;
    Fixture() {
        std::filesystem::create_directories(dir);
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::strncpy(sa.sun_path, (dir / "live.sock").c_str(), sizeof sa.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4096) != 0) std::abort();
    }
    ~Fixture() {
        ::close(fd);
        std::filesystem::remove_all(dir);
    }
    // Accepted connections pile up in the backlog: drain them so the queue never fills.
    void drain() {
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0;) ::close(c);
    }
    std::vector<paths::Layout> layouts(bool userAnswers) const {
        paths::Layout sys, user;
        sys.Endpoint = "unix:" + (dir / "absent.sock").string();
        user.Endpoint = "unix:" + (dir / (userAnswers ? "live.sock" : "absent2.sock")).string();
        return {sys, user};
    }
};

void run(benchmark::State& state, bool userAnswers) {
    Fixture f;
    auto cands = f.layouts(userAnswers);
    for (auto _ : state) {
        auto found = discover::find(base::Background(), "", cands, [] { return paths::Layout{}; }, discover::probe);
        benchmark::DoNotOptimize(found);
        f.drain();
    }
}

void BM_FindUserAnswers(benchmark::State& state) { run(state, true); }
void BM_FindNothingAnswers(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_FindUserAnswers);
BENCHMARK(BM_FindNothingAnswers);
BENCHMARK_MAIN();
