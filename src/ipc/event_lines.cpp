/*
 * LineScanner keeps one buffer and the offset of the first byte not yet handed out. Next returns
 * views into that buffer and moves the offset past each line, and Feed drops the handed-out bytes
 * before appending. So a view lives only until the next Feed, and the buffer holds at most the
 * unfinished line plus new bytes. ParseEventLine turns a "data: " line into an Event.
 */
#include "ipc/event_lines.h"

namespace korvane::ipc {

const base::Error ErrLineTooLong = base::Sentinel("event stream: line too long");

// Reserves the smaller of 64 KiB and the limit, so a small limit does not reserve more than it can
// use.
LineScanner::LineScanner(size_t maxBuffer) : max_(maxBuffer) { buf_.reserve(std::min(kInitialBuffer, max_)); }

void LineScanner::Feed(std::string_view bytes) {
    if (start_ > 0) {  // drop the lines already handed out
        buf_.erase(0, start_);
        start_ = 0;
    }
    buf_.append(bytes);
}

namespace {
std::string_view trimEnding(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}
}  // namespace

base::Result<std::optional<std::string_view>> LineScanner::Next() {
    auto nl = buf_.find('\n', start_);
    if (nl == std::string::npos) {
        // Without a "\n", the pending bytes fail once they reach the limit, because the newline
        // could no longer fit. With a limit of 16, 16 pending bytes fail while 15 wait for more.
        if (buf_.size() - start_ >= max_) return ErrLineTooLong;
        return std::optional<std::string_view>();
    }
    // A line counts with its newline: with a limit of 16, 15 bytes plus "\n" is 16 and passes,
    // while 16 bytes plus "\n" is 17 and fails.
    if (nl - start_ + 1 > max_) return ErrLineTooLong;
    std::string_view line(buf_.data() + start_, nl - start_);
    start_ = nl + 1;
    return std::optional(trimEnding(line));
}

std::optional<std::string_view> LineScanner::Rest() {
    // After the trailing bytes are handed out once, the offset sits at the end, so a second call
    // returns nothing.
    if (start_ >= buf_.size()) return std::nullopt;
    std::string_view line(buf_.data() + start_, buf_.size() - start_);
    start_ = buf_.size();
    return trimEnding(line);
}

std::optional<Event> ParseEventLine(std::string_view line) {
    constexpr std::string_view prefix = "data: ";
    if (!line.starts_with(prefix)) return std::nullopt;  // also empty lines, comments, "event:", "data:x"
    // JSON that fails to decode makes the line carry no event rather than an error.
    auto event = Decode<Event>(line.substr(prefix.size()));
    if (!event) return std::nullopt;
    return std::move(*event);
}

}  // namespace korvane::ipc
