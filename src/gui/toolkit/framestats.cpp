#include "gui/toolkit/framestats.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace korvane::gui::toolkit {

FrameStats::FrameStats() {
    if (const char* p = std::getenv("KORVANE_FRAME_STATS")) path_ = p;
}

void FrameStats::Publish(uint64_t frames, double cpuSeconds) {
    if (path_.empty()) return;
    if (firstFrameNs_ == 0) {
        // The monotonic clock, which benchmarks compare with their own readings of it.
        firstFrameNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    }
    // Written beside and renamed over, so a reader never sees half a file.
    std::string tmp = path_ + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::string s = fmt::format("frames {}\ncpu_ms {:.3f}\nfirst_frame_ns {}\n", frames, cpuSeconds * 1000,
                                    firstFrameNs_);
        bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
        if (std::fclose(f) == 0 && ok) std::rename(tmp.c_str(), path_.c_str());
    }
}

}  // namespace korvane::gui::toolkit
