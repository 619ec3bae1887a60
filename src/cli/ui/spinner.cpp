/*
 * Shows a progress line for a long task. When live, the constructor starts a thread that redraws
 * one line every tick with the next frame and the current label fitted to the width. Otherwise
 * each distinct label is written once as its own line. mu_ guards the label and the stopped flag
 * shared by Update, Stop and that thread. The destructor calls Stop and then joins the thread.
 */
#include "cli/ui/spinner.h"

#include "base/utf8.h"

#include <algorithm>

namespace korvane::cli::ui {

namespace {

// `label` in at most `columns` columns (one per code point), ending in an ellipsis when it was cut.
std::string fitted(std::string_view label, size_t columns, bool unicode) {
    // A label that fits is returned unchanged.
    if (base::RuneCount(label) <= columns) return std::string(label);
    const std::string_view ellipsis = unicode ? "\u2026" : "...";
    const size_t mark = base::RuneCount(ellipsis);
    // Too narrow even for the ellipsis: the label is cut with no mark. In ASCII with 2 columns,
    // only the first 2 characters remain.
    if (columns <= mark) return std::string(base::FirstRunes(label, columns));
    // Example: a 10-character label in 8 Unicode columns becomes 7 characters and "…".
    return std::string(base::FirstRunes(label, columns - mark)).append(ellipsis);
}

}  // namespace

// Function-local statics, built once and alive for the rest of the program.
const std::vector<std::string_view>& Spinner::Frames(bool unicode) {
    static const std::vector<std::string_view> braille = {"\u280B", "\u2819", "\u2839", "\u2838", "\u283C",
                                                          "\u2834", "\u2826", "\u2827", "\u2807", "\u280F"};
    static const std::vector<std::string_view> ascii = {"|", "/", "-", "\\"};
    return unicode ? braille : ascii;
}

Spinner::Spinner(Stream& w, bool unicode, bool live, int width, std::string label, std::chrono::milliseconds tick)
    : w_(w), frames_(Frames(unicode)), label_(std::move(label)), unicode_(unicode), live_(live), width_(width) {
    if (live_) {
        // Started in the constructor body, after every member that run reads has been initialised.
        thread_ = std::thread([this, tick] { run(tick); });
    } else {
        // Without animation the label is printed once as its own line.
        w_.Write("  " + label_ + "\n");
    }
}

Spinner::~Spinner() {
    Stop();
    // Stop sets the flag and wakes the thread's wait first; only then can join return.
    if (thread_.joinable()) thread_.join();
}

void Spinner::Update(std::string label) {
    std::lock_guard lock(mu_);
    // An unchanged label, or any label after Stop, writes nothing. In live mode a new label only
    // shows at the next tick.
    if (stopped_ || label == label_) return;
    label_ = std::move(label);
    if (!live_) w_.Write("  " + label_ + "\n");
}

void Spinner::Stop() {
    std::lock_guard lock(mu_);
    if (stopped_) return;
    stopped_ = true;
    done_.notify_all();
    // Returns to column 0 and erases the line so no frame is left behind. It runs under the lock,
    // so it cannot land in the middle of a frame.
    if (live_) w_.Write("\r\x1b[2K");
}

// mu_ is held throughout except while waiting, so each frame is written whole.
void Spinner::run(std::chrono::milliseconds tick) {
    std::unique_lock lock(mu_);
    auto next = std::chrono::steady_clock::now();
    for (size_t n = 0;; ++n) {
        // Deadlines advance by whole ticks from the start, so time spent writing does not make the
        // animation drift.
        next += tick;
        // The wait releases the lock and returns true once stopped_ is set, ending the thread
        // without drawing another frame.
        if (done_.wait_until(lock, next, [this] { return stopped_; })) return;
        std::string line = "\r\x1b[2K  ";
        line.append(frames_[n % frames_.size()]).append(" ");
        // Two spaces, the frame and a space before the label; the last column stays free.
        constexpr int kLead = 4;
        // At width 80 the label gets 80 - 4 - 1 = 75 columns. A width of 0 or less means unknown,
        // and the label is drawn whole.
        line.append(width_ > 0 ? fitted(label_, std::max(width_ - kLead - 1, 0), unicode_) : label_);
        w_.Write(line);
    }
}

}  // namespace korvane::cli::ui
