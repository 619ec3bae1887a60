// The event stream's body, split into pieces the way reads deliver it.
#include "ipc/event_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvane::ipc;
    if (size == 0) return 0;
    // The first byte picks the piece size, so lines also straddle reads; a small limit reaches the
    // too-long path quickly.
    const size_t piece = 1 + data[0] % 64;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    LineScanner lines(256);
    for (size_t at = 0; at < body.size(); at += piece) {
        lines.Feed(body.substr(at, piece));
        for (;;) {
            auto line = lines.Next();
            if (!line) return 0;
            if (!*line) break;
            (void)ParseEventLine(**line);
        }
    }
    if (auto rest = lines.Rest()) (void)ParseEventLine(*rest);
    // The reader's own limit is 1 MiB: every line of the input, however long, also reaches the decoder.
    for (size_t at = 0; at < body.size();) {
        size_t nl = body.find('\n', at);
        (void)ParseEventLine(body.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return 0;
}
