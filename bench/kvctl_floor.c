/* The least a status command can do: connect to the service's socket, send the request `kvctl status
 * --json` sends, read the reply's body and write it out. Start-up of kvctl is measured against this.
 * Usage: kvctl_floor SOCKET */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

static const char request[] = "GET /v1/status HTTP/1.1\r\nHost: korvaned\r\n\r\n";

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
        return 2;
    }
    struct sockaddr_un addr = {.sun_family = AF_UNIX};
    if (strlen(argv[1]) >= sizeof addr.sun_path) return 2;
    strcpy(addr.sun_path, argv[1]);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&addr, sizeof addr) != 0) {
        perror("connect");
        return 2;
    }
    if (write(fd, request, sizeof request - 1) != (ssize_t)(sizeof request - 1)) return 1;

    /* Read until the header's end, then exactly Content-Length bytes of body. */
    static char buf[1 << 16];
    size_t got = 0;
    char* body = NULL;
    long length = -1;
    for (;;) {
        ssize_t n = read(fd, buf + got, sizeof buf - 1 - got);
        if (n <= 0) return 1;
        got += (size_t)n;
        buf[got] = '\0';
        if (!body && (body = strstr(buf, "\r\n\r\n"))) {
            body += 4;
            char* cl = strcasestr(buf, "\r\nContent-Length:");
            if (!cl || cl > body) return 1;
            length = strtol(cl + 17, NULL, 10);
        }
        if (body && (long)(buf + got - body) >= length) break;
        if (got == sizeof buf - 1) return 1;
    }
    fwrite(body, 1, (size_t)length, stdout);
    fputc('\n', stdout);
    close(fd);
    return 0;
}
