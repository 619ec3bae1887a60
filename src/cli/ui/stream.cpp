/*
 * Backs Stdout and Stderr with one FileStream each, built on first use, that writes through the C
 * stdio stream or, when the descriptor is a console, as console text. Buffer keeps every write in
 * memory under its mutex and wakes any WaitFor caller after each one.
 */
#include "cli/ui/stream.h"

#include "platform/terminal.h"

#include <cstdio>

namespace korvane::cli::ui {

namespace {

class FileStream : public Stream {
public:
    // An empty WriteConsoleText serves as a probe: if it succeeds, this descriptor takes console
    // text. The descriptor is also switched to binary output.
    FileStream(std::FILE* f, int fd) : f_(f), fd_(fd), console_(platform::WriteConsoleText(fd, "")) {
        platform::UseBinaryOutput(fd);
    }
    void Write(std::string_view text) override {
        // A Windows console takes text rather than bytes; whatever was buffered goes out first.
        if (console_) {
            std::fflush(f_);
            // If the console write fails, the same bytes go through fwrite instead.
            if (platform::WriteConsoleText(fd_, text)) return;
        }
        std::fwrite(text.data(), 1, text.size(), f_);
    }
    void Flush() override { std::fflush(f_); }
    int Fd() const override { return fd_; }

private:
    std::FILE* f_;
    int fd_;
    bool console_;
};

}  // namespace

Stream& Stdout() {
    static FileStream s(stdout, 1);
    return s;
}

Stream& Stderr() {
    static FileStream s(stderr, 2);
    return s;
}

void Buffer::Write(std::string_view text) {
    std::lock_guard lock(mu_);
    text_ += text;
    written_.notify_all();
}

std::string Buffer::Text() const {
    std::lock_guard lock(mu_);
    return text_;
}

bool Buffer::WaitFor(const std::function<bool(std::string_view)>& pred, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mu_);
    // The predicate is checked before the first wait, so text written earlier already counts.
    // Spurious wakeups check it again.
    return written_.wait_for(lock, limit, [&] { return pred(text_); });
}

}  // namespace korvane::cli::ui
