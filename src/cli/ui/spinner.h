// One progress line on standard error: animated in place on a colour terminal, plain lines otherwise.
#pragma once

#include "cli/ui/stream.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvane::cli::ui {

class Spinner {
public:
    // Starts at once. Live: a task redraws "\r", erase-line, two spaces, the frame, a space and the label
    // every `tick` (the first frame after one tick); with a terminal `width` (columns; 0: unknown) the label
    // is cut so the line never reaches the last column, since a wrapped line would not be erased by the
    // next frame. Not live: the label is printed now as "  label\n".
    Spinner(Stream& w, bool unicode, bool live, int width, std::string label,
            std::chrono::milliseconds tick = std::chrono::milliseconds(90));
    ~Spinner();  // stops and waits for the animation task
    Spinner(const Spinner&) = delete;
    Spinner& operator=(const Spinner&) = delete;

    // Changes the label; not live, a changed label is printed once more. Nothing after Stop.
    void Update(std::string label);
    // Ends the animation and, live, erases the progress line so the next output starts clean. Idempotent.
    void Stop();

    // The frames: ten braille patterns with Unicode, else | / - \.
    static const std::vector<std::string_view>& Frames(bool unicode);

private:
    void run(std::chrono::milliseconds tick);

    std::mutex mu_;
    std::condition_variable done_;
    Stream& w_;
    const std::vector<std::string_view>& frames_;
    std::string label_;
    bool unicode_;
    bool live_;
    int width_;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace korvane::cli::ui
