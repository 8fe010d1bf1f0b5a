#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "stream.h"

namespace {

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// A descriptor may come non-blocking: its file description is shared with
// whoever handed it over (the shell's terminal, a parent's pipe), so the
// flag is left as it is and the program waits here instead. False if even
// waiting fails.
bool wait_for(int fd, short event) {
    pollfd ready{fd, event, 0};
    for (;;) {
        if (poll(&ready, 1, -1) >= 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

void prepare_standard_streams() { (void)std::signal(SIGPIPE, SIG_IGN); }

std::size_t read_input(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR || (would_block() && wait_for(fd, POLLIN))) {
            continue;
        }
        return 0;
    }
}

void give_back_input(int fd, const char* /*buffer*/, std::size_t size, std::size_t used) {
    if (used < size) {
        // Fails on a pipe or a terminal, which is as it should be.
        (void)lseek(fd, -static_cast<off_t>(size - used), SEEK_CUR);
    }
}

bool write_output(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put > 0) {
            data += put;
            size -= static_cast<std::size_t>(put);
        } else if (put == 0 || (errno != EINTR && !(would_block() && wait_for(fd, POLLOUT)))) {
            return false;
        }
    }
    return true;
}
