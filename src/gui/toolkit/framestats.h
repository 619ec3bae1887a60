// Frame counters published for the benchmarks: with KORVANE_FRAME_STATS naming a file, the window rewrites it
// after every frame it draws. Nothing is written without the variable, and nothing reads the file back.
#pragma once

#include <cstdint>
#include <string>

namespace korvane::gui::toolkit {

class FrameStats {
public:
    // Reads KORVANE_FRAME_STATS; without it Publish does nothing.
    FrameStats();

    // Replaces the file's contents, whole, with one "name value" line per counter: frames (drawn so far),
    // cpu_ms (main-thread CPU in frames), first_frame_ns (CLOCK_MONOTONIC when the first frame was shown).
    void Publish(uint64_t frames, double cpuSeconds);

private:
    std::string path_;
    int64_t firstFrameNs_ = 0;
};

}  // namespace korvane::gui::toolkit
