#include "platform/browser.h"

#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::platform {

base::Error OpenURL(const std::string& url) {
    auto handler = LookPath("xdg-open");
    if (!handler) return handler.error();
    // Double fork: the handler is adopted by init, so we never wait for it and leave no zombie behind.
    // A pipe reports an exec failure of the grandchild back to us.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return base::New(std::strerror(errno));
    pid_t child = fork();
    if (child < 0) {
        int e = errno;
        close(report[0]);
        close(report[1]);
        return base::New(std::strerror(e));
    }
    if (child == 0) {
        setsid();
        if (fork() != 0) _exit(0);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        const char* argv[] = {"xdg-open", url.c_str(), nullptr};
        execv(handler->c_str(), const_cast<char* const*>(argv));
        int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execErr = 0;
    ssize_t n;
    while ((n = read(report[0], &execErr, sizeof execErr)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == sizeof execErr) return base::Errorf("xdg-open: {}", std::strerror(execErr));
    return {};
}

}  // namespace korvane::platform
