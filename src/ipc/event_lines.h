// The line format of the event stream, apart from the connection that carries it, so it can be tested and
// fuzzed on its own.
//
// The body is a sequence of lines ending in "\n" (a "\r" before it is dropped). A line starting with
// "data: " carries one JSON Event; empty lines, ":" comments and every other line are ignored.
#pragma once

#include "base/error.h"
#include "ipc/records.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::ipc {

// A line longer than the scanner's limit: "event stream: line too long".
extern const base::Error ErrLineTooLong;

// Splits a byte stream into lines. Its buffer starts at 64 KiB and grows as a line needs, up to the limit
// (1 MiB by default); a line that does not fit ends the scan with ErrLineTooLong.
class LineScanner {
public:
    static constexpr size_t kInitialBuffer = 64 * 1024;
    static constexpr size_t kMaxBuffer = 1024 * 1024;

    explicit LineScanner(size_t maxBuffer = kMaxBuffer);

    // Adds bytes read from the stream.
    void Feed(std::string_view bytes);
    // The next complete line without its ending, if one is buffered (valid until the next Feed or Next);
    // ErrLineTooLong when the next line, with its "\n", does not fit in the buffer.
    base::Result<std::optional<std::string_view>> Next();
    // Once the stream has ended: the last line if it had no "\n".
    std::optional<std::string_view> Rest();

private:
    std::string buf_;
    size_t start_ = 0;  // the first byte not yet handed out
    size_t max_;
};

// The event on a line, if the line carries one that decodes; nothing for every other line.
std::optional<Event> ParseEventLine(std::string_view line);

}  // namespace korvane::ipc
