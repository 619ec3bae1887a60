// The output streams the printer and the spinner write to.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace korvane::cli::ui {

class Stream {
public:
    virtual ~Stream() = default;
    virtual void Write(std::string_view text) = 0;
    // Sends buffered text on to its destination.
    virtual void Flush() {}
    // The operating-system file behind the stream, or -1 when there is none.
    virtual int Fd() const { return -1; }
};

// The process's standard output (buffered; flushed at exit and by Flush) and standard error (unbuffered).
Stream& Stdout();
Stream& Stderr();

// A stream that keeps what is written, for tests. Safe to write from several threads.
class Buffer : public Stream {
public:
    void Write(std::string_view text) override;
    std::string Text() const;
    // Waits until `pred` holds for everything written so far, or `limit` passes; returns whether it held.
    bool WaitFor(const std::function<bool(std::string_view)>& pred, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mu_;
    mutable std::condition_variable written_;
    std::string text_;
};

}  // namespace korvane::cli::ui
