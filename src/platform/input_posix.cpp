/*
 * Reads one typed line byte by byte while polling both the input and a pipe that the context's
 * cancel callback writes to, so a cancel wakes a blocked wait.
 */
#include "platform/input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace korvane::platform {

base::Result<std::optional<std::string>> ReadLine(const base::Context& ctx, int fd) {
    // A pipe that the context's cancel writes to wakes the poll below.
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return base::Errorf("read input: {}", std::strerror(errno));
    // The pipe is non-blocking, so the callback's write never blocks even when the pipe is full;
    // its result is ignored.
    auto reg = ctx.OnCancel([w = wake[1]] { (void)!write(w, "x", 1); });
    std::string line;
    bool ended = false;  // end of input before a line break
    base::Error err;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            err = base::Errorf("read input: {}", std::strerror(errno));
            break;
        }
        if (fds[1].revents) {
            err = ctx.Err();
            break;
        }
        char c;
        ssize_t n = read(fd, &c, 1);
        // EAGAIN comes from a non-blocking input that poll reported ready without data; the loop
        // polls again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            err = base::Errorf("read input: {}", std::strerror(errno));
            break;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        if (c == '\n') break;
        line += c;
    }
    // The cancel registration is released before the pipe is closed, so the callback cannot write
    // to a closed descriptor.
    reg.Release();
    close(wake[0]);
    close(wake[1]);
    if (err) return err;
    if (ended && line.empty()) return std::optional<std::string>();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return std::optional<std::string>(std::move(line));
}

}  // namespace korvane::platform
